#include "issue/volume_tree.h"

#include <map>
#include <unordered_set>
#include <utility>

#include "common/format.h"
#include "session/session.h"

namespace ogl {

// ---- the tree ---------------------------------------------------------------

VolumeTree::NodeId VolumeTree::add_top(std::size_t row, std::string group) {
    nodes_.push_back(Node{row, std::move(group), 0, {}});
    top_.push_back(nodes_.size() - 1);
    return nodes_.size() - 1;
}

VolumeTree::NodeId VolumeTree::add_child(NodeId parent, std::size_t row, std::string group) {
    const int level = nodes_.at(parent).level + 1;
    nodes_.push_back(Node{row, std::move(group), level, {}});
    const NodeId id = nodes_.size() - 1;
    nodes_[parent].children.push_back(id);
    return id;
}

std::string VolumeTree::dump() const {
    std::string out;
    walk([&](const Node& n) {
        out += std::to_string(n.row);
        if (!n.group.empty()) out += "_" + n.group;
        out += "@" + std::to_string(n.level) + "\n";
    });
    return out;
}

// ---- matching a rubric path -------------------------------------------------

namespace {

// Calls part(text) for every part of a rubric path, left to right. " | " and
// a bare "|" separate alike; a blank on one side only stays in the part. The
// parts are views into the path: nothing is copied.
//
// Read left to right, a bar with a blank on both sides that belong to no
// earlier separator is " | "; any other bar is a separator of its own. So the
// text is searched for bars only, and the blanks beside each are looked at.
template <typename Part>
void for_each_part(std::string_view rubrics, Part&& part) {
    std::size_t start = 0;
    for (std::size_t bar = rubrics.find('|'); bar != std::string_view::npos; bar = rubrics.find('|', start)) {
        if (bar > start && rubrics[bar - 1] == ' ' && bar + 1 < rubrics.size() && rubrics[bar + 1] == ' ') {
            part(rubrics.substr(start, bar - 1 - start));
            start = bar + 2;
        } else {
            part(rubrics.substr(start, bar - start));
            start = bar + 1;
        }
    }
    part(rubrics.substr(start));
}

}  // namespace

RubrikMatch Match_Rubrik(std::string_view rubrics, std::string_view name) {
    RubrikMatch m;
    if (rubrics == name) {
        m.found = true;
        m.position = 1;
        return m;
    }
    if (rubrics.find('|') == std::string_view::npos) return m;
    int j = 0;
    for_each_part(rubrics, [&](std::string_view part) {
        ++j;
        if (part == name) {
            m.found = true;
            m.position = j;
        }
    });
    return m;
}

std::string Rubrik_Rest(std::string_view rubrics, std::string_view name) {
    std::string rest;
    append_rubrik_rest(rest, rubrics, name);
    return rest;
}

void append_rubrik_rest(std::string& out, std::string_view rubrics, std::string_view name) {
    if (rubrics == name || rubrics.find('|') == std::string_view::npos) return;
    bool first = true;
    for_each_part(rubrics, [&](std::string_view part) {
        if (part == name) return;
        if (!first) out += " | ";
        out += part;
        first = false;
    });
}

// ---- building ---------------------------------------------------------------

namespace {

constexpr const char* kMainMarker = "а";
constexpr const char* kSubMarker = "д";

bool starts_with_marker(const std::string& link, const char* marker) { return !link.empty() && link[0] == marker[0]; }

// The placement flags of one build. Positions 0 to 5 live in the rows'
// `placed` flags; a rubric path may hold more rubrics than that, and the
// positions above 5 are kept here, so that a sixth or later composite rubric
// of a path is placed exactly like the first five.
class Placement {
public:
    explicit Placement(std::span<TMyContent> rows) : rows_(rows) {}
    bool get(std::size_t row, int position) const {
        if (position >= 0 && position < static_cast<int>(std::tuple_size_v<decltype(TMyContent::placed)>))
            return rows_[row].placed[static_cast<std::size_t>(position)];
        return extra_.count({row, position}) != 0;
    }
    void set(std::size_t row, int position) {
        if (position >= 0 && position < static_cast<int>(std::tuple_size_v<decltype(TMyContent::placed)>))
            rows_[row].placed[static_cast<std::size_t>(position)] = true;
        else
            extra_[{row, position}] = true;
    }

private:
    std::span<TMyContent> rows_;
    std::map<std::pair<std::size_t, int>, bool> extra_;
};

// The rubric paths of the issue's rows cut into their parts once, so that
// matching a row against every composite rubric, and every row against the
// rubric of each group, compares parts and cuts nothing again.
class RubrikPaths {
public:
    explicit RubrikPaths(std::span<const TMyContent> rows) {
        first_.reserve(rows.size() + 1);
        whole_.reserve(rows.size());
        for (const TMyContent& row : rows) {
            first_.push_back(parts_.size());
            whole_.push_back(row.rubric);
            if (row.rubric.find('|') != std::string::npos)
                for_each_part(row.rubric, [&](std::string_view part) { parts_.push_back(part); });
        }
        first_.push_back(parts_.size());
    }

    // Match_Rubrik(rows[row].rubric, name).
    RubrikMatch match(std::size_t row, std::string_view name) const {
        RubrikMatch m;
        if (whole_[row] == name) {
            m.found = true;
            m.position = 1;
            return m;
        }
        for (std::size_t p = first_[row]; p < first_[row + 1]; ++p)
            if (parts_[p] == name) {
                m.found = true;
                m.position = static_cast<int>(p - first_[row]) + 1;
            }
        return m;
    }

    // Whether any of the names matches the row at all.
    template <typename Set>
    bool any_of(std::size_t row, const Set& names) const {
        if (names.count(whole_[row])) return true;
        for (std::size_t p = first_[row]; p < first_[row + 1]; ++p)
            if (names.count(parts_[p])) return true;
        return false;
    }

private:
    std::vector<std::string_view> whole_;
    std::vector<std::string_view> parts_;  // the parts of paths with a "|"
    std::vector<std::size_t> first_;       // row r's parts: first_[r] .. first_[r + 1]
};

void report(std::vector<VolumeProblem>& problems, std::size_t row, const TMyContent& r, const char* tmpl,
            const std::string& mark) {
    problems.push_back({row, Format(tmpl, {mark, r.rubric, r.author, r.title, r.link})});
}

void attach_subarticles(std::span<TMyContent> rows, std::vector<VolumeProblem>& problems, VolumeTree& tree,
                        Placement& placed, VolumeTree::NodeId node, const std::string& link) {
    const std::string sub = kSubMarker + link.substr(link.empty() ? 0 : 1);
    bool found_sub = false;
    int uses = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (rows[k].link == link) ++uses;
        if (rows[k].link == sub) {
            tree.add_child(node, k);
            placed.set(k, 0);
            found_sub = true;
        }
    }
    const std::size_t main_row = tree.node(node).row;
    const TMyContent& main = rows[main_row];
    if (!found_sub) report(problems, main_row, main, "Не найдено ни одной подвёрстки (%s) для [%s %s %s] (%s)", sub);
    if (uses != 1)
        report(problems, main_row, main, "Главная статья имеет уже использованный номер связи %s [%s %s %s] (%s)",
               link);
}

void add_rubrik_group(std::span<TMyContent> rows, std::vector<VolumeProblem>& problems, VolumeTree& tree,
                      Placement& placed, const RubrikPaths& paths, VolumeTree::NodeId node, const std::string& name) {
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const RubrikMatch m = paths.match(k, name);
        if (!m.found) continue;
        const VolumeTree::NodeId child = tree.add_child(node, k, name);
        placed.set(k, m.position);
        if (starts_with_marker(rows[k].link, kMainMarker))
            attach_subarticles(rows, problems, tree, placed, child, rows[k].link);
    }
}

}  // namespace

VolumeTree Build_Volume_Tree(Session& session) {
    std::vector<VolumeProblem> problems;
    VolumeTree tree = Build_Volume_Tree(session.composite_rubriks, session.volume_content, problems);
    Report_Volume_Problems(session, session.volume_content, problems);
    return tree;
}

void Report_Volume_Problems(Session& session, std::span<const TMyContent> rows,
                            const std::vector<VolumeProblem>& problems) {
    for (const VolumeProblem& p : problems) {
        const TMyContent& row = rows[p.row];
        session.Add_Error(row.year, row.number, row.page, p.message);
    }
}

VolumeTree Build_Volume_Tree(const std::vector<std::string>& composite_rubriks, std::span<TMyContent> rows,
                             std::vector<VolumeProblem>& problems) {
    VolumeTree tree;
    tree.reserve(rows.size());
    Placement placed(rows);
    const RubrikPaths paths(rows);
    // An empty cell of "Сборные рубрики" names no rubric: it would gather
    // every row without a rubric under an unrelated article.
    std::unordered_set<std::string_view> composite;
    for (const std::string& name : composite_rubriks)
        if (!name.empty()) composite.insert(name);

    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool is_main = starts_with_marker(rows[i].link, kMainMarker);
        const bool is_sub = starts_with_marker(rows[i].link, kSubMarker);

        // Every composite rubric of the row that no earlier row has placed
        // opens its group here, at its first row, in list order. (Searching
        // only once would leave the row's second composite rubric without a
        // group, or open it at a later row.)
        bool matched = false;
        while (paths.any_of(i, composite)) {
            int position = 0;
            std::string group;
            for (const std::string& name : composite_rubriks) {
                if (name.empty()) continue;
                const RubrikMatch m = paths.match(i, name);
                if (!m.found) continue;
                matched = true;
                if (!placed.get(i, m.position)) {
                    position = m.position;
                    group = name;
                    break;
                }
            }
            if (position == 0) break;
            const VolumeTree::NodeId node = tree.add_top(i, group);
            add_rubrik_group(rows, problems, tree, placed, paths, node, group);
        }

        if (!matched && !placed.get(i, 1) && !placed.get(i, 0) && !is_sub) {
            const VolumeTree::NodeId node = tree.add_top(i);
            placed.set(i, 1);
            if (is_main) attach_subarticles(rows, problems, tree, placed, node, rows[i].link);
        }
    }

    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TMyContent& row = rows[i];
        if (starts_with_marker(row.link, kSubMarker) && !row.placed[0])
            report(problems, i, row, "Нет главной статьи (%s) для подвёрстки [%s %s %s] (%s)",
                   kMainMarker + row.link.substr(1));
    }
    return tree;
}

}  // namespace ogl
