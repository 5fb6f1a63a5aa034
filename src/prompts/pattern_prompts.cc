/*
 * Asks for answers that must have a fixed textual form. promptAnswerForm looks up the AnswerForm
 * row for an ID, appends its hint to the question, reads through promptNonEmpty and repeats until
 * acceptsAnswer takes the answer; each other routine only fixes one AnswerFormID and forwards to
 * it. Empty answers are refused by promptNonEmpty before the form sees them, and the end of input
 * ends the loop with promptNonEmpty's InputEnded.
 */
#include "prompts/pattern_prompts.h"

#include "prompts/answer_forms.h"
#include "prompts/prompts.h"

std::string promptAnswerForm(Console& console, AnswerFormID id, std::string_view promptText,
                             std::string_view docLink) {
  const AnswerForm& form = answerForm(id);
  // The hint is printed with every repetition of the question.
  const std::string prompt = std::string(promptText) + form.hint;
  for (;;) {
    // Only a non-empty word gets past this call; at the end of input it throws InputEnded, which
    // is how a refused answer followed by no more input leaves the loop.
    std::string answer = promptNonEmpty(console, prompt, docLink);
    // The answer comes back as typed, not folded, so "Sub.EXAMPLE.com" keeps its capitals.
    if (acceptsAnswer(form, answer)) return answer;
    // Refusal first, then the doc link, then the next pass prints the question and hint again.
    console.redLine(form.refusal);
    console.blueLine(docLink);
  }
}

std::string promptIP(Console& console, std::string_view promptText, std::string_view docLink) {
  return promptAnswerForm(console, AnswerFormID::kIPv4, promptText, docLink);
}

std::string promptEmail(Console& console, std::string_view promptText, std::string_view docLink) {
  return promptAnswerForm(console, AnswerFormID::kEmail, promptText, docLink);
}

std::string promptFQDN(Console& console, std::string_view promptText, std::string_view docLink) {
  return promptAnswerForm(console, AnswerFormID::kFQDN, promptText, docLink);
}

std::string promptOpenSearchEndpoint(Console& console, std::string_view promptText,
                                     std::string_view docLink) {
  return promptAnswerForm(console, AnswerFormID::kOpenSearchEndpoint, promptText, docLink);
}

std::string promptdatabaseEndpoint(Console& console, std::string_view promptText,
                                   std::string_view docLink) {
  return promptAnswerForm(console, AnswerFormID::kDatabaseHostName, promptText, docLink);
}

std::string promptACMARN(Console& console, std::string_view promptText, std::string_view docLink) {
  return promptAnswerForm(console, AnswerFormID::kACMARN, promptText, docLink);
}

std::string promptIAMRoleARN(Console& console, std::string_view promptText,
                             std::string_view docLink) {
  return promptAnswerForm(console, AnswerFormID::kIAMRoleARN, promptText, docLink);
}

std::string promptGKEServiceAccount(Console& console, std::string_view promptText,
                                    std::string_view docLink) {
  return promptAnswerForm(console, AnswerFormID::kGKEServiceAccount, promptText, docLink);
}

std::string promptECREndpoint(Console& console, std::string_view promptText,
                              std::string_view docLink) {
  return promptAnswerForm(console, AnswerFormID::kECREndpoint, promptText, docLink);
}

std::string promptEFSFileSystemID(Console& console, std::string_view promptText,
                                  std::string_view docLink) {
  return promptAnswerForm(console, AnswerFormID::kEFSFileSystemID, promptText, docLink);
}

std::string promptClusterEndpoint(Console& console, std::string_view promptText,
                                  std::string_view docLink) {
  return promptAnswerForm(console, AnswerFormID::kClusterEndpoint, promptText, docLink);
}
