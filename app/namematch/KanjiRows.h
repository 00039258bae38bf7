#pragma once

namespace tolva {

inline constexpr int kKanjiRowCount = 636;

// The built-in variant rows, row 1 first: "number,count,form1,…,form8", unused forms empty.
extern const char16_t *const kKanjiRows[kKanjiRowCount];

} // namespace tolva
