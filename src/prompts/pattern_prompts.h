// Prompt routines for values of a fixed textual form: each is its answer form's row
// (answer_forms.h) asked through promptAnswerForm.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "prompts/answer_forms.h"

/// Asks through promptNonEmpty, `promptText` followed by the form's hint, until the form accepts
/// the answer, which is returned as typed; a refusal prints the form's red line and the blue
/// `docLink`. Throws InputEnded when the input ends first.
std::string promptAnswerForm(Console& console, AnswerFormID id, std::string_view promptText,
                             std::string_view docLink);

/// A dotted IPv4 address: four numbers of one to three digits, each at most 255.
std::string promptIP(Console& console, std::string_view promptText, std::string_view docLink);

/// A user (e-mail) address.
std::string promptEmail(Console& console, std::string_view promptText, std::string_view docLink);

/// A fully qualified domain name whose last label is two or more lower-case letters.
std::string promptFQDN(Console& console, std::string_view promptText, std::string_view docLink);

/// An AWS OpenSearch domain endpoint (".es." or ".opensearch." and the AWS service domain).
std::string promptOpenSearchEndpoint(Console& console, std::string_view promptText,
                                     std::string_view docLink);

/// An AWS database host name (".rds." and the AWS service domain) or an IPv4 address.
std::string promptdatabaseEndpoint(Console& console, std::string_view promptText,
                                   std::string_view docLink);

/// An AWS certificate-manager certificate ARN.
std::string promptACMARN(Console& console, std::string_view promptText, std::string_view docLink);

/// An AWS IAM role ARN without a path.
std::string promptIAMRoleARN(Console& console, std::string_view promptText,
                             std::string_view docLink);

/// A Google service-account address.
std::string promptGKEServiceAccount(Console& console, std::string_view promptText,
                                    std::string_view docLink);

/// An AWS container-registry endpoint.
std::string promptECREndpoint(Console& console, std::string_view promptText,
                              std::string_view docLink);

/// An AWS EFS file-system ID.
std::string promptEFSFileSystemID(Console& console, std::string_view promptText,
                                  std::string_view docLink);

/// An https EKS cluster endpoint.
std::string promptClusterEndpoint(Console& console, std::string_view promptText,
                                  std::string_view docLink);
