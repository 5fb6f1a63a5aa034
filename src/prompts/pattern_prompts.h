// Prompt routines for values of a fixed textual form. Each asks through promptNonEmpty, tests
// the whole answer against its pattern, and on a mismatch prints its own red message and the
// blue help line `docLink` and asks again. The accepted answer is returned as typed. Each throws
// InputEnded when the input ends before an accepted answer.
//
// Six routines append an example hint to the prompt, so the question reads
// `promptText + " (e.g., " + example + "): "`, the example being that of the routine's answer form
// (answer_forms.h): promptEmail, promptOpenSearchEndpoint, promptGKEServiceAccount,
// promptECREndpoint, promptEFSFileSystemID and promptClusterEndpoint. The others print
// `promptText` as it is given, which must then end the question itself.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

/// A dotted IPv4 address: four numbers of one to three digits, each at most 255. No hint.
std::string promptIP(Console& console, std::string_view promptText, std::string_view docLink);

/// A user (e-mail) address. Hint: the form's example.
std::string promptEmail(Console& console, std::string_view promptText, std::string_view docLink);

/// A fully qualified domain name whose last label is two or more lower-case letters. No hint.
std::string promptFQDN(Console& console, std::string_view promptText, std::string_view docLink);

/// An AWS OpenSearch domain endpoint (".es." or ".opensearch." and the AWS service domain).
/// Hint: the form's example.
std::string promptOpenSearchEndpoint(Console& console, std::string_view promptText,
                                     std::string_view docLink);

/// An AWS database host name (".rds." and the AWS service domain) or an IPv4 address. No hint.
std::string promptdatabaseEndpoint(Console& console, std::string_view promptText,
                                   std::string_view docLink);

/// An AWS certificate-manager certificate ARN. No hint.
std::string promptACMARN(Console& console, std::string_view promptText, std::string_view docLink);

/// An AWS IAM role ARN without a path. No hint.
std::string promptIAMRoleARN(Console& console, std::string_view promptText,
                             std::string_view docLink);

/// A Google service-account address. Hint: the form's example.
std::string promptGKEServiceAccount(Console& console, std::string_view promptText,
                                    std::string_view docLink);

/// An AWS container-registry endpoint. Hint: the form's example.
std::string promptECREndpoint(Console& console, std::string_view promptText,
                              std::string_view docLink);

/// An AWS EFS file-system ID. Hint: the form's example.
std::string promptEFSFileSystemID(Console& console, std::string_view promptText,
                                  std::string_view docLink);

/// An https EKS cluster endpoint. Hint: the form's example.
std::string promptClusterEndpoint(Console& console, std::string_view promptText,
                                  std::string_view docLink);
