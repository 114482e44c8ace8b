#include "model/generated_names.h"

#include <unordered_map>
#include <unordered_set>

#include "model/group_table.h"
#include "model/identifiers.h"
#include "model/list_classification.h"
#include "model/member_names.h"
#include "model/parser_name.h"
#include "model/type_names.h"

namespace {

const char kComment[] = "#comment";
const char kCdataSection[] = "#cdata-section";

std::string StepOf(const std::string& member) {
  return member == kCdataSection ? "text()" : member;
}

std::int32_t IndexOf(std::size_t position) { return static_cast<std::int32_t>(position); }

// The type names of the list groups, by group index, and the entry names of
// the other groups' members, made in the order that their rename counters
// expect: list types in table order, then entries.
struct ModelNames {
  std::vector<std::int32_t> renameCounts;
  std::vector<std::string> typeNames;
  MemberNames memberNames;  // counts in renameCounts

  ModelNames(const ModelNames&) = delete;
  ModelNames& operator=(const ModelNames&) = delete;
  explicit ModelNames(const std::vector<LeafGroup>& groups)
      : renameCounts(groups.size(), 0),
        typeNames(groups.size()),
        memberNames(groups, renameCounts) {
    TypeNames types(renameCounts);
    for (std::size_t i = 0; i < groups.size(); ++i) {
      if (IsListGroup(groups[i])) typeNames[i] = types.Make(groups[i], IndexOf(i));
    }
    for (std::size_t i = 0; i < groups.size(); ++i) {
      if (IsListGroup(groups[i])) continue;
      for (const std::string& member : groups[i].members) {
        if (member != kComment) memberNames.Make(member, IndexOf(i));
      }
    }
  }
};

// The names taken in one scope. A name already taken gets the smallest
// suffix _2, _3, ... that frees it.
class Scope {
 public:
  explicit Scope(std::initializer_list<std::string> taken = {}) : taken_(taken) {}

  std::string Claim(const std::string& name) {
    if (taken_.insert(name).second) return name;
    // Names are never given back, so the suffixes below the one tried last
    // stay taken: thousands of holders of one name cost no more than one.
    int& suffix = nextSuffix_.try_emplace(name, 2).first->second;
    std::string claimed;
    do {
      claimed = name + "_" + std::to_string(suffix++);
    } while (!taken_.insert(claimed).second);
    return claimed;
  }

  void Take(const std::string& name) { taken_.insert(name); }

 private:
  std::unordered_set<std::string> taken_;
  std::unordered_map<std::string, int> nextSuffix_;
};

GeneratedList ListOf(const LeafGroup& group, const std::string& typeName, Scope& types) {
  GeneratedList list{types.Claim(SafeIdentifier(typeName)), PathText(group), {}};
  Scope fields{"tag" + list.typeName};
  auto inEveryRecord = group.inEveryRecord.begin();
  for (const std::string& member : group.members) {
    const bool required = *inEveryRecord++;
    if (member == kComment) continue;
    list.fields.push_back({fields.Claim(SafeIdentifier(member)), StepOf(member), required});
  }
  return list;
}

void AddEntries(std::vector<GeneratedEntry>& entries, const LeafGroup& group,
                std::int32_t groupIndex, const MemberNames& memberNames, Scope& classNames) {
  const std::string groupXPath = PathText(group);
  for (const std::string& member : group.members) {
    if (member == kComment) continue;
    entries.push_back({classNames.Claim(SafeIdentifier(memberNames.Lookup(member, groupIndex))),
                       groupXPath + "/" + StepOf(member)});
  }
}

}  // namespace

GeneratedNames SettleGeneratedNames(const std::vector<LeafGroup>& groups,
                                    const std::string& parserName) {
  const ModelNames model(groups);
  GeneratedNames names{parserName, SafeIdentifier(parserName), {}, {}};
  const std::string className = ClassName(parserName);
  // A type that a member function of the class hides would not compile.
  Scope types{className, "Parse"};
  Scope classNames{className,    "Parse",         "GetXMLValueByType",
                   "EmDataType", "m_strFilePath", "m_pXmlDoc"};
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (!IsListGroup(groups[i])) continue;
    names.lists.push_back(ListOf(groups[i], model.typeNames[i], types));
    for (const char* prefix : {"", "Get", "m_v"})
      classNames.Take(prefix + names.lists.back().typeName);
  }
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (!IsListGroup(groups[i]))
      AddEntries(names.entries, groups[i], IndexOf(i), model.memberNames, classNames);
  }
  return names;
}
