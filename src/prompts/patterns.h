// Whole-answer matchers for the pattern-checked prompts. Each tells whether the entire answer
// has the form its prompt asks for. They are deterministic automata generated from
// patterns.re when the program is built, so nothing is compiled while the operator waits;
// answer_forms.h pairs each with the same pattern in RE2 syntax, and the tests and the fuzz
// target check that both accept exactly the same answers.
#pragma once

#include <string>

/// Four dot-separated runs of one to three ASCII digits (the range of each number is the
/// caller's to check).
bool matchesIPv4Form(const std::string& answer);

/// A user (e-mail) address: local part, "@", a domain whose last label is two or more letters.
bool matchesEmail(const std::string& answer);

/// A fully qualified domain name: labels of letters, digits and inner hyphens (letters in either
/// case), each followed by a dot, then a top-level label of two or more lower-case letters.
bool matchesFQDN(const std::string& answer);

/// An OpenSearch endpoint under ".es." or ".opensearch." and the AWS service domain.
bool matchesOpenSearchEndpoint(const std::string& answer);

/// A database host name under ".rds." and the AWS service domain.
bool matchesDatabaseHostName(const std::string& answer);

/// An ACM certificate ARN.
bool matchesACMARN(const std::string& answer);

/// An IAM role ARN without a path.
bool matchesIAMRoleARN(const std::string& answer);

/// A Google service-account address under ".iam." and the service-account domain.
bool matchesGKEServiceAccount(const std::string& answer);

/// A container-registry endpoint under the AWS service domain.
bool matchesECREndpoint(const std::string& answer);

/// An EFS file-system ID: "fs-" and 8 to 17 letters or digits.
bool matchesEFSFileSystemID(const std::string& answer);

/// An https EKS cluster endpoint under ".eks." and the AWS service domain.
bool matchesClusterEndpoint(const std::string& answer);

/// A subnet ID: "subnet-" and 8 to 17 lower-case hexadecimal digits.
bool matchesSubnetID(const std::string& answer);
