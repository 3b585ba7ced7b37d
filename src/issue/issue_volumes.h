// The issues of one build, each read from the contents workbook and arranged
// into its tree once.
//
// The bookmarks files and the cumulative contents page show the same issues,
// and the author index and the rubricator read the whole of "Содержание":
// one build reads that sheet once and arranges every issue once, and each
// step takes what it needs from here. A volume handed out a second time
// reports its problems to the error log again, as arranging it anew would,
// so the log is the same whichever steps ran.
#pragma once

#include <exception>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "issue/volume_tree.h"
#include "session/records.h"
#include "workbook/workbook.h"

namespace ogl {

struct Session;

class IssueVolumes {
public:
    struct Volume {
        // The issue's rows with the placement flags its tree set: the rows of
        // contents() themselves, or a copy of its own where they cannot be.
        std::span<TMyContent> rows;
        std::vector<TMyContent> own;
        VolumeTree tree;
        std::vector<VolumeProblem> problems;
    };

    // The issue `key` as Load_Volume reads it and Build_Volume_Tree arranges
    // it with session.composite_rubriks; its problems go to the error log at
    // every call. Throws wb::SheetError as Load_Volume does.
    const Volume& volume(Session& session, const std::string& key);

    // The rows of the used range of "Содержание" indexed by sheet row:
    // entry 0 empty, entry r the columns A to G of row r as text; a sheet
    // without values has no rows. Read in one block at the first call; throws
    // wb::SheetError without a workbook or the sheet. The placement flags are
    // those of the volumes that arranged the rows in place.
    const std::vector<TMyContent>& contents(Session& session);

    // Lets go of the arranged issues (trees, problems, copied rows) once no
    // step will take them again; the rows of "Содержание" stay. An issue
    // taken after this is read and arranged anew.
    void forget_volumes() { volumes_.clear(); }

private:
    void read_rows(Session& session, const std::string& key, Volume& volume);

    std::unique_ptr<std::vector<TMyContent>> contents_;
    // The rows of contents_ that a volume arranges in place: a row in two
    // issues' ranges is arranged in place only for the first.
    std::vector<bool> taken_;
    std::map<std::string, Volume> volumes_;
};

// The volumes of one step. When the step ends normally, the rows of the last
// volume it took are left in session.volume_content, where loading each issue
// there would have left them; a step left by an exception leaves the session
// as it was (nothing is done while the stack unwinds).
class VolumeStep {
public:
    VolumeStep(Session& session, IssueVolumes& volumes)
        : session_(session), volumes_(volumes), exceptions_(std::uncaught_exceptions()) {}
    ~VolumeStep();
    VolumeStep(const VolumeStep&) = delete;
    VolumeStep& operator=(const VolumeStep&) = delete;

    const IssueVolumes::Volume& volume(const std::string& key) {
        last_ = &volumes_.volume(session_, key);
        return *last_;
    }

private:
    Session& session_;
    IssueVolumes& volumes_;
    const IssueVolumes::Volume* last_ = nullptr;
    int exceptions_;  // in flight when the step began
};

}  // namespace ogl
