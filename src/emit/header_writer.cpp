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

void EmitStruct(CodePrinter& p, const GeneratedList& list) {
  p.Emit({{"T", list.typeName},
          {"fields",
           [&] {
             for (const GeneratedField& field : list.fields)
               p.Emit({{"field", field.identifier}}, "string $field$;\n");
           }}},
         kStruct);
}

void EmitEnumeration(CodePrinter& p, const GeneratedNames& names) {
  p.Emit({{"entries",
           [&] {
             for (const GeneratedEntry& entry : names.entries)
               p.Emit({{"entry", entry.identifier}}, "$entry$,\n");
           }}},
         kEnumeration);
}

// Emits `line` once for each list, with its type name as $T$.
void EmitForEachList(CodePrinter& p, const GeneratedNames& names, const char* line) {
  for (const GeneratedList& list : names.lists) p.Emit({{"T", list.typeName}}, line);
}

void EmitClass(CodePrinter& p, const GeneratedNames& names) {
  const bool hasEnumeration = names.HasEnumeration();
  p.Emit({{"enumeration",
           [&] {
             if (hasEnumeration) EmitEnumeration(p, names);
           }},
          {"value_accessor", hasEnumeration ? "string GetXMLValueByType(EmDataType emType);" : ""},
          {"list_accessors", [&] { EmitForEachList(p, names, "vector<$T$>& Get$T$();\n"); }},
          {"document", hasEnumeration ? "IXMLDOMDocument2Ptr m_pXmlDoc;" : ""},
          {"lists", [&] { EmitForEachList(p, names, "vector<$T$> m_v$T$;\n"); }}},
         kClass);
}

}  // namespace

GeneratedFile HeaderFile(const GeneratedNames& names) {
  CodePrinter p({{"N", names.safeParserName}});
  p.Emit({{"banner", [&] { EmitBanner(p); }},
          {"structs",
           [&] {
             for (const GeneratedList& list : names.lists) EmitStruct(p, list);
           }},
          {"class", [&] { EmitClass(p, names); }}},
         kHeader);
  return {names.parserName + ".h", p.Text()};
}
