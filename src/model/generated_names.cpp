#include "model/generated_names.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "model/group_table.h"
#include "model/identifiers.h"
#include "model/list_classification.h"
#include "model/member_names.h"
#include "model/parser_name.h"
#include "model/type_names.h"

namespace {

const char kComment[] = "#comment";
const char kCdataSection[] = "#cdata-section";

std::string_view StepOf(const std::string& member) {
  return member == kCdataSection ? std::string_view("text()") : std::string_view(member);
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

// The names taken in one scope, kept in the arena of the names that the
// scope hands out. A name already taken gets the smallest suffix _2, _3, ...
// that frees it. The names sit in one open-addressing table: a scope of a
// hundred thousand entries, most of them suffixed, takes no heap block per name.
class Scope {
 public:
  Scope(TextArena& texts, std::initializer_list<std::string_view> taken, std::size_t expected)
      : texts_(texts), slots_(TableSizeFor(expected + taken.size())) {
    for (std::string_view name : taken) Take(name);
  }

  std::string_view Claim(std::string_view name) {
    const std::size_t slot = SlotOf(name);
    if (!slots_[slot].taken) return Add(slot, name);
    // Names are never given back, so the suffixes below the one tried last
    // stay taken: thousands of holders of one name cost no more than one.
    int suffix = slots_[slot].nextSuffix;
    std::size_t free = 0;
    do {
      candidate_.assign(name).append("_").append(std::to_string(suffix++));
      free = SlotOf(candidate_);
    } while (slots_[free].taken);
    slots_[slot].nextSuffix = suffix;  // before Add, which may move the slots
    return Add(free, candidate_);
  }

  void Take(std::string_view name) {
    const std::size_t slot = SlotOf(name);
    if (!slots_[slot].taken) Add(slot, name);
  }

 private:
  struct Slot {
    std::string_view name;
    bool taken = false;
    int nextSuffix = 2;  // the first suffix to try when the name is claimed again
  };

  // A power of two, at least twice the names, so that probes stay short.
  static std::size_t TableSizeFor(std::size_t names) {
    std::size_t size = 16;
    while (size < 2 * names) size *= 2;
    return size;
  }

  // The slot that holds `name`, or the free one where it goes.
  std::size_t SlotOf(std::string_view name) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = std::hash<std::string_view>{}(name)&mask;; slot = (slot + 1) & mask) {
      if (!slots_[slot].taken || slots_[slot].name == name) return slot;
    }
  }

  std::string_view Add(std::size_t slot, std::string_view name) {
    const std::string_view kept = texts_.Keep({name});
    slots_[slot] = {kept, true, 2};
    if (2 * ++taken_ > slots_.size()) Grow();
    return kept;
  }

  void Grow() {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.taken) slots_[SlotOf(slot.name)] = slot;
    }
  }

  TextArena& texts_;
  std::vector<Slot> slots_;
  std::size_t taken_ = 0;
  std::string candidate_;  // reused, to spare a heap block per try
};

// The entries that the non-list groups give: each member but comments.
std::size_t EntryCount(const std::vector<LeafGroup>& groups) {
  std::size_t count = 0;
  for (const LeafGroup& group : groups) {
    if (!IsListGroup(group)) count += group.members.size() - group.members.count(kComment);
  }
  return count;
}

GeneratedList ListOf(const LeafGroup& group, const std::string& typeName, Scope& types,
                     TextArena& texts) {
  GeneratedList list{types.Claim(SafeIdentifier(typeName)), texts.Keep({PathText(group)}), {}};
  Scope fields{texts, {"tag" + std::string(list.typeName)}, group.members.size()};
  auto inEveryRecord = group.inEveryRecord.begin();
  for (const std::string& member : group.members) {
    const bool required = *inEveryRecord++;
    if (member == kComment) continue;
    list.fields.push_back(
        {fields.Claim(SafeIdentifier(member)), texts.Keep({StepOf(member)}), required});
  }
  return list;
}

void AddEntries(GeneratedNames& names, const LeafGroup& group, std::int32_t groupIndex,
                const MemberNames& memberNames, Scope& classNames) {
  const std::string groupXPath = PathText(group);
  for (const std::string& member : group.members) {
    if (member == kComment) continue;
    names.entries.push_back(
        {classNames.Claim(SafeIdentifier(memberNames.Lookup(member, groupIndex))),
         names.texts.Keep({groupXPath, "/", StepOf(member)})});
  }
}

}  // namespace

GeneratedNames SettleGeneratedNames(const std::vector<LeafGroup>& groups,
                                    const std::string& parserName) {
  const ModelNames model(groups);
  GeneratedNames names{parserName, SafeIdentifier(parserName), {}, {}, {}};
  const std::string className = ClassName(parserName);
  const std::size_t entryCount = EntryCount(groups);
  names.entries.reserve(entryCount);
  // A type that a member function of the class hides would not compile.
  Scope types{names.texts, {className, "Parse"}, 0};
  Scope classNames{
      names.texts,
      {className, "Parse", "GetXMLValueByType", "EmDataType", "m_strFilePath", "m_pXmlDoc"},
      entryCount};
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (!IsListGroup(groups[i])) continue;
    names.lists.push_back(ListOf(groups[i], model.typeNames[i], types, names.texts));
    for (const char* prefix : {"", "Get", "m_v"})
      classNames.Take(prefix + std::string(names.lists.back().typeName));
  }
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (!IsListGroup(groups[i]))
      AddEntries(names, groups[i], IndexOf(i), model.memberNames, classNames);
  }
  return names;
}
