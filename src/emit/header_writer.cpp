/*
 * Builds the header text by nesting templates: kHeader calls back for the banner, the structs and
 * the class, and those callbacks emit their own templates through the same printer. Whether the
 * names have an enumeration decides if the class gets the enum, the value accessor and the
 * document member. Lists add a struct, an accessor and a member each, in the order of names.lists.
 */
#include "emit/header_writer.h"

#include "emit/banner.h"
#include "emit/code_printer.h"

namespace {

const char kHeader[] = R"tpl($banner$
#include "common.h"

$structs$
$class$
)tpl";

const char kStruct[] = R"tpl(typedef struct tag$T$
{
	$fields$
}$T$;
)tpl";

const char kClass[] = R"tpl(class C$N$
{
public:
	C$N$(const TCHAR*  a_pszFilePath);
	virtual ~C$N$(){}
	$enumeration$
	bool Parse();
	$value_accessor$
	$list_accessors$
private:
	string m_strFilePath;
	$document$
	$lists$
};
)tpl";

const char kEnumeration[] = R"tpl(enum EmDataType
{
	$entries$
};
)tpl";

// The templates for single lines carry their own line feed, because the callback that emits them
// replaces the whole line of its hole.
const char kField[] = "string $field$;\n";
const char kEntry[] = "$entry$,\n";
const char kListAccessor[] = "vector<$T$>& Get$T$();\n";
const char kListMember[] = "vector<$T$> m_v$T$;\n";

// Room for the whole file, so that the printer makes its buffer once. The
// hole names of an entry or a field line outweigh its indentation and CR;
// the other templates, doubled for theirs, fit in kOnceRoom with the banner.
std::size_t ExpectedSize(const GeneratedNames& names) {
  const std::size_t kOnceRoom = 4096;
  // The parser name stands three times in kClass: at the class, its constructor and its
  // destructor.
  std::size_t size = kOnceRoom + 3 * names.safeParserName.size();
  for (const GeneratedEntry& entry : names.entries) size += sizeof kEntry + entry.identifier.size();
  for (const GeneratedList& list : names.lists) {
    // The type name is put in six times for a list, twice by each of the three templates, so eight
    // leaves some room.
    size += 2 * (sizeof kStruct + sizeof kListAccessor + sizeof kListMember) +
            8 * list.typeName.size();
    for (const GeneratedField& field : list.fields) size += sizeof kField + field.identifier.size();
  }
  return size;
}

void EmitStruct(CodePrinter& p, const GeneratedList& list) {
  p.Emit({{"T", list.typeName},
          {"fields",
           [&] {
             // Runs while the kStruct call is active, so each field line takes the tab before
             // $fields$ as its indentation.
             for (const GeneratedField& field : list.fields)
               p.Emit({{"field", field.identifier}}, kField);
           }}},
         kStruct);
}

void EmitEnumeration(CodePrinter& p, const GeneratedNames& names) {
  p.Emit({{"entries",
           [&] {
             for (const GeneratedEntry& entry : names.entries)
               p.Emit({{"entry", entry.identifier}}, kEntry);
           }}},
         kEnumeration);
}

// Emits `line` once for each list, with its type name as $T$.
void EmitForEachList(CodePrinter& p, const GeneratedNames& names, const char* line) {
  for (const GeneratedList& list : names.lists) p.Emit({{"T", list.typeName}}, line);
}

void EmitClass(CodePrinter& p, const GeneratedNames& names) {
  const bool hasEnumeration = names.HasEnumeration();
  // The two plain texts below are empty without an enumeration, and an empty block text takes its
  // line with it.
  p.Emit({{"enumeration",
           [&] {
             // Emitting nothing here removes the hole's line, since a callback's block brings its
             // own line feeds.
             if (hasEnumeration) EmitEnumeration(p, names);
           }},
          {"value_accessor", hasEnumeration ? "string GetXMLValueByType(EmDataType emType);" : ""},
          {"list_accessors", [&] { EmitForEachList(p, names, kListAccessor); }},
          {"document", hasEnumeration ? "IXMLDOMDocument2Ptr m_pXmlDoc;" : ""},
          {"lists", [&] { EmitForEachList(p, names, kListMember); }}},
         kClass);
}

}  // namespace

GeneratedFile HeaderFile(const GeneratedNames& names) {
  // N is a file variable, so kClass finds it although no Emit call passes it.
  CodePrinter p({{"N", names.safeParserName}}, ExpectedSize(names));
  p.Emit({{"banner", [&] { EmitBanner(p); }},
          {"structs",
           [&] {
             for (const GeneratedList& list : names.lists) EmitStruct(p, list);
           }},
          {"class", [&] { EmitClass(p, names); }}},
         kHeader);
  // The file takes the parser name itself, while the class inside is named from safeParserName.
  return {names.parserName + ".h", p.TakeText()};
}
