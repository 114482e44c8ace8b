#pragma once

// The enumeration entry names of the members of non-list groups. A name that
// clashes with one handed out before gets a prefix from an ancestor's name,
// on both sides of the clash, or a suffix when the ancestors run out.

#include <cstdint>
#include <string>
#include <unordered_map>

// Member key: the lower-cased member name followed by one character, '0'
// plus the group index modulo 256. Groups 256 apart share keys.
extern std::unordered_map<std::string, std::string> g_mapMemberNames;

// The name stored for the member, or the empty text.
std::string LookupMemberName(const std::string& member, std::int32_t groupIndex);

// Stores `name` for the member, replacing any earlier one; returns it.
std::string StoreMemberName(const std::string& member, std::int32_t groupIndex,
                            const std::string& name);

// Chooses, stores and returns the member's name. Members are named groups in
// table order, members in set order; names are read only after all are named,
// since a later clash renames the other side too.
std::string MakeMemberName(const std::string& member, std::int32_t groupIndex);

// Indexes which members of g_vecGroups each name in g_mapMemberNames reaches,
// so that MakeMemberName finds clashes without scanning the table. Call it
// once the table is final, and again after changing either table other than
// through StoreMemberName.
void IndexMemberNames();
