// The structure tree of one issue: composite rubrics, main articles and their
// sub-articles, built from session.volume_content.
//
// Each node names a row of volume_content (0-based) and, inside a composite
// rubric, that rubric:
//   row i, no group   level 0   row i as an article of its own
//   row i, group c    level 0   the entry of composite rubric c, at its first row i
//   row k, group c    level 1   row k as a member of composite rubric c
//   row k, no group   level 1-2 row k as a sub-article of its parent's main article
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "session/records.h"

namespace ogl {

struct Session;

// A plain tree kept in insertion order: a node added to a parent becomes its
// last child, a node added at the top the last top-level node.
class VolumeTree {
public:
    using NodeId = std::size_t;

    struct Node {
        std::size_t row = 0;
        std::string group;  // the composite rubric, empty outside one
        int level = 0;
        std::vector<NodeId> children;
    };

    void clear() {
        nodes_.clear();
        top_.clear();
    }
    void reserve(std::size_t nodes) { nodes_.reserve(nodes); }
    NodeId add_top(std::size_t row, std::string group = {});
    NodeId add_child(NodeId parent, std::size_t row, std::string group = {});

    bool empty() const { return nodes_.empty(); }
    std::size_t size() const { return nodes_.size(); }
    const Node& node(NodeId id) const { return nodes_[id]; }

    // Visits every node in pre-order: a node, then its children in order.
    // `visit` is called directly, once per node, with nothing allocated.
    template <typename Visit>
    void walk(Visit&& visit) const {
        for (NodeId id : top_) walk_from(id, visit);
    }
    // "row@level" or "row_group@level" of every node in pre-order, one per
    // line ("0@0\n3_Разное@1\n"); a compact picture of the tree for tests and
    // debugging.
    std::string dump() const;

private:
    template <typename Visit>
    void walk_from(NodeId id, Visit& visit) const {
        visit(nodes_[id]);
        for (NodeId child : nodes_[id].children) walk_from(child, visit);
    }
    std::vector<Node> nodes_;
    std::vector<NodeId> top_;
};

// Whether `name` is one of the rubrics of the path `rubrics`, and at which
// 1-based position (the last equal part wins). Called for every row and
// composite rubric, so it allocates nothing.
struct RubrikMatch {
    bool found = false;
    int position = 0;
};
RubrikMatch Match_Rubrik(std::string_view rubrics, std::string_view name);

// The parts of the path `rubrics` other than `name`, joined by " | "; empty
// when the path is `name` itself or has a single part.
std::string Rubrik_Rest(std::string_view rubrics, std::string_view name);
// The same, appended to `out`.
void append_rubrik_rest(std::string& out, std::string_view rubrics, std::string_view name);

// Builds the tree of the issue in session.volume_content (whose flags must be
// fresh from Load_Volume) with session.composite_rubriks, sets the placement
// flags and reports broken link marks to the error log.
VolumeTree Build_Volume_Tree(Session& session);

// A problem found while building a tree: the row (0-based) it is about and
// the message for the error log, which takes the row's year, number and page.
struct VolumeProblem {
    std::size_t row = 0;
    std::string message;
};

// Build_Volume_Tree on the given rows and composite rubrics, collecting the
// problems in the order found instead of reporting them.
VolumeTree Build_Volume_Tree(const std::vector<std::string>& composite_rubriks, std::span<TMyContent> rows,
                             std::vector<VolumeProblem>& problems);

// Adds the problems to the error log, in their order.
void Report_Volume_Problems(Session& session, std::span<const TMyContent> rows,
                            const std::vector<VolumeProblem>& problems);

}  // namespace ogl
