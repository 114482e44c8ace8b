/*
 * Builds names bytewise, so only an ASCII first letter is raised.
 */
#include "model/name_forms.h"

#include "platform/utf8_text.h"

std::string CapitalisedForm(std::string_view name) {
  std::string capitalised = Utf8LowerCase(name);
  if (!capitalised.empty()) capitalised[0] = UpperCaseAscii(capitalised[0]);
  return capitalised;
}

// Count 10 gives ':', and 208 wraps to zero.
char RenameSuffix(std::int32_t count) {
  return static_cast<char>(static_cast<unsigned char>((48 + count) & 0xFF));
}
