/*
 * Owns and copies what a struct keeps beside its fields, and makes kept markup stand alone. Kept's
 * special members are defined here because its pointer needs the complete KeptContent. A null
 * pointer means nothing is kept, and KeptAccess::Make creates the content on first use.
 */
#include "kept_content.h"

#include <functional>
#include <string_view>

#include "xml_text.h"

namespace tessaform {

Kept::Kept() noexcept = default;
Kept::Kept(const Kept& other)
    : content_(other.content_ ? std::make_unique<detail::KeptContent>(*other.content_) : nullptr) {}
Kept::Kept(Kept&& other) noexcept = default;
Kept& Kept::operator=(const Kept& other) {
  if (this != &other)
    content_ = other.content_ ? std::make_unique<detail::KeptContent>(*other.content_) : nullptr;
  return *this;
}
Kept& Kept::operator=(Kept&& other) noexcept = default;
Kept::~Kept() = default;
void Kept::clear() { content_.reset(); }

namespace detail {

KeptContent& KeptAccess::Make(Kept& kept) {
  if (!kept.content_) kept.content_ = std::make_unique<KeptContent>();
  return *kept.content_;
}

std::size_t MarkupHash(std::string_view markup) { return std::hash<std::string_view>{}(markup); }

void AppendDeclaration(std::string& out, const Declaration& declaration) {
  out += declaration.prefix.empty() ? " xmlns" : " xmlns:";
  out += declaration.prefix;
  out += "=\"";
  AppendEscaped(out, declaration.uri, true);  // read from a document: XML can hold it
  out += '"';
}

std::string CapturedMarkup::SelfContained() const {
  std::string out;
  std::size_t copied = 0;
  // Offsets refer to the original text and must not decrease, or the unsigned difference would
  // wrap. For <p:a/> with p declared at offset 4, it copies <p:a, adds the declaration, then
  // copies />.
  for (const Injection& injection : injections) {
    out.append(text, copied, injection.offset - copied);
    AppendDeclaration(out, injection.declaration);
    copied = injection.offset;
  }
  out.append(text, copied, std::string::npos);
  return out;
}

}  // namespace detail
}  // namespace tessaform
