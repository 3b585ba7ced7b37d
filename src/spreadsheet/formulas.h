// The formulas a file gave its cells, as the model keeps them, and the one
// rule for which of them go back into the file on saving. A format's reader
// fills a sheet's KeptFormulas with what it writes back of each formula and
// of each group (its records or its XML); its writer asks
// formulas_going_back which of them to write, and writes the others' cells
// as their values.
//
// A formula goes back while its cell holds the value and has the format it
// was read with (kept.h) and its format can still write it as the file had
// it. The formulas of a group (the cells of a shared formula, or an array or
// data-table formula with the range it fills) go back together or not at
// all: while the group came whole from the file, each of its formulas goes
// back, its format can write the group's own part, and the range holds what
// it held when read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "spreadsheet/book.h"
#include "spreadsheet/cell_budget.h"
#include "spreadsheet/kept.h"

namespace ogl::sheet {

// What a group of formulas is to the model.
struct FormulaGroup {
    // False when the file's group was incomplete or overlapped another, or
    // its range is too large to follow: its cells are written as values.
    bool whole = true;
    std::optional<wb::Range> area;  // the range an array or data-table formula fills
    std::uint64_t digest = 0;       // area_digest of that range as read
};

// A digest of the values and formats of a range's cells.
std::uint64_t area_digest(const Sheet& sheet, const wb::Range& area);

// Once a sheet is read, the digest of a group's range as read. `budget` is
// how many cells the ranges of the sheet's groups may still cover
// (kMaxCellSlots for all of them): a group whose range goes beyond it is not
// whole; a group that is not whole gets no digest.
void take_area_digest(const Sheet& sheet, FormulaGroup& group, long long& budget);
// Whether a group goes back as far as the model can tell: it came whole and
// its range holds what it held when read.
bool group_unchanged(const Sheet& sheet, const FormulaGroup& group);

// Nothing kept of a group beyond what the model knows.
struct NoGroupData {};

// A sheet's kept formulas: each by its cell, with what its cell held when
// read, its group, and what the format writes back of it (`File`); the
// groups with what the format writes back of each (`GroupFile`).
template <class File, class GroupFile = NoGroupData>
struct KeptFormulas {
    struct Formula {
        CellOrigin origin;  // its cell as read
        int group = -1;     // its index in `groups`; -1 for a formula of its own cell
        File file;
    };
    struct Group : FormulaGroup {
        GroupFile file;
    };
    std::map<CellAt, Formula> cells;
    std::vector<Group> groups;

    // A new group, whole until the reader finds otherwise; its index.
    int add_group() {
        groups.emplace_back();
        return static_cast<int>(groups.size()) - 1;
    }
    // Marks a formula's group (none for -1) as not going back whole.
    void break_group(int group) {
        if (group >= 0) groups[static_cast<std::size_t>(group)].whole = false;
    }
    // Once the sheet is read: the digests of the groups' ranges.
    void take_area_digests(const Sheet& sheet) {
        long long budget = kMaxCellSlots;
        for (Group& g : groups) take_area_digest(sheet, g, budget);
    }
};

// A formula that goes back, with its cell.
template <class File, class GroupFile>
using FormulaGoingBack = std::pair<CellAt, const typename KeptFormulas<File, GroupFile>::Formula*>;

// The formulas of a sheet that go back into its file, in the order of their
// cells. `writable(at, formula)` says whether the format can write a formula
// back as the file had it (asked only of formulas whose cells are
// unchanged), `group_writable(index, group)` the same of a group's own part
// (asked only of groups the model keeps).
template <class File, class GroupFile, class Writable, class GroupWritable>
std::vector<FormulaGoingBack<File, GroupFile>> formulas_going_back(const Sheet& sheet,
                                                                   const KeptFormulas<File, GroupFile>& kept,
                                                                   Writable&& writable,
                                                                   GroupWritable&& group_writable) {
    std::vector<char> whole(kept.groups.size());
    for (std::size_t g = 0; g < kept.groups.size(); ++g)
        whole[g] = group_unchanged(sheet, kept.groups[g]) && group_writable(g, kept.groups[g]);
    std::vector<FormulaGoingBack<File, GroupFile>> out;
    for (const auto& [at, formula] : kept.cells) {
        if (cell_unchanged(sheet, at, formula.origin) && writable(at, formula))
            out.emplace_back(at, &formula);
        else if (formula.group >= 0)
            whole[static_cast<std::size_t>(formula.group)] = false;
    }
    std::erase_if(
        out, [&](const auto& f) { return f.second->group >= 0 && !whole[static_cast<std::size_t>(f.second->group)]; });
    return out;
}

}  // namespace ogl::sheet
