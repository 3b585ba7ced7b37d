// The command line's Ui: status texts and progress to standard error (one
// redrawn line on a terminal, otherwise one line per step: a status that only
// repeats the previous one with other particulars, or an empty one, is left
// out; nothing when quiet), files and answers given in advance by the
// command's options, and the command's own output. Texts are shown in UTF-8.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "session/ui.h"

namespace ogl::cli {

class CliUi : public Ui {
public:
    // `out` takes what the command produces, `err` the statuses and messages.
    CliUi(std::ostream& out, std::ostream& err, bool terminal, bool quiet)
        : out_(out), err_(err), terminal_(terminal), quiet_(quiet) {}

    // What choose_files returns (the files named on the command line).
    void set_files(std::vector<std::filesystem::path> files) { files_ = std::move(files); }
    // What ask_yes_no answers.
    void set_answer(bool yes) { answer_ = yes; }

    void set_status(const std::string& text) override;
    bool ask_yes_no(const std::string& caption, const std::string& question) override;
    // Prints the text (also when quiet: it says what happens) and takes `unattended`.
    int choose(const std::string& caption, const std::string& text, const std::vector<std::string>& options,
               int unattended) override;
    void warn(const std::string& caption, const std::string& text) override;
    std::vector<std::filesystem::path> choose_files(const std::filesystem::path& folder, bool multiple) override;
    void show_page(const std::filesystem::path& file) override;

    // Ends the progress line on a terminal so the next output starts clean.
    void finish();
    // Prints a program text (Windows-1251) as one line of UTF-8, ending the
    // progress line first.
    void print_line(const std::string& text);
    // Prints a program text as one line of the command's output.
    void print_output(const std::string& text);

protected:
    // Ui: the progress line.
    void bar_setup(Bar bar, int minimum, int maximum) override;
    void bar_step(Bar bar) override;
    void bar_set(Bar bar, int position) override;

private:
    struct Progress {
        int minimum = 0, maximum = 0, position = 0;
    };
    Progress& bar(Bar b) { return b == Bar::Global ? global_ : local_; }
    void redraw(bool force);

    std::ostream& out_;
    std::ostream& err_;
    bool terminal_;
    bool quiet_;
    std::vector<std::filesystem::path> files_;
    bool answer_ = false;
    std::string status_;
    Progress global_, local_;
    bool line_open_ = false;
    std::string last_drawn_;
    std::string last_step_;  // of the last status printed as a line
};

}  // namespace ogl::cli
