/*
 * Implements the command line's Ui. `set_status` either redraws one terminal line or, for a log,
 * prints a status only when its step (the text before its particulars) changes. The bar methods
 * update two `Progress` records and call `redraw`, which builds the status with "[done/span]"
 * counters, throttles the local counter and skips unchanged lines, writing with a carriage return
 * and erase-to-end. `finish` closes an open progress line; `print_line` and `print_output` call it
 * first, so messages never land inside that line. Questions and file choices return answers set in
 * advance.
 */
#include "app/cli/cli_ui.h"

#include <algorithm>

#include "common/cp1251.h"

namespace ogl::cli {

namespace {

// Empty when the bar has no range (maximum not above minimum), so an unset bar shows nothing;
// position 5 on 2..12 gives "3/10".
std::string fraction(int position, int minimum, int maximum) {
    if (maximum <= minimum) return {};
    return std::to_string(position - minimum) + "/" + std::to_string(maximum - minimum);
}

// A status without its particulars: the text before a parenthesis or an
// ellipsis. "Построение списка номеров (строка 3)..." and "Построение списка
// номеров... (1992_01)" are one step.
std::string step_of(const std::string& text) {
    // A missing mark yields npos, the largest size_t, so `min` picks whichever mark comes first;
    // the trailing spaces and dots before it are then trimmed.
    std::size_t end = std::min(text.find('('), text.find("..."));
    if (end == std::string::npos) end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '.')) --end;
    return text.substr(0, end);
}

}  // namespace

void CliUi::set_status(const std::string& text) {
    status_ = text;
    if (quiet_) return;
    if (terminal_) {
        redraw(true);
        return;
    }
    // A log gets a line per step: no empty statuses, no row-by-row repeats.
    std::string step = step_of(text);
    // An empty step covers empty statuses and those that are only particulars, such as a text
    // beginning with '('.
    if (step.empty() || step == last_step_) return;
    last_step_ = std::move(step);
    err_ << cp1251::to_utf8(text) << '\n';
}

void CliUi::bar_setup(Bar b, int minimum, int maximum) {
    // The position starts at the minimum, so the counter first reads "0/span".
    bar(b) = Progress{minimum, maximum, minimum};
    redraw(false);
}

void CliUi::bar_step(Bar b) {
    Progress& p = bar(b);
    // Stepping stops at the maximum; `bar_set` below does not clamp.
    if (p.position < p.maximum) ++p.position;
    redraw(false);
}

void CliUi::bar_set(Bar b, int position) {
    bar(b).position = position;
    redraw(false);
}

void CliUi::redraw(bool force) {
    if (quiet_ || !terminal_) return;
    std::string line = cp1251::to_utf8(status_);
    const std::string g = fraction(global_.position, global_.minimum, global_.maximum);
    const std::string l = fraction(local_.position, local_.minimum, local_.maximum);
    if (!g.empty()) line += "  [" + g + "]";
    if (!l.empty()) {
        // Redraw the item counter only about a hundred times per bar.
        const int span = local_.maximum - local_.minimum;
        const int done = local_.position - local_.minimum;
        // Span 1000 gives a stride of 10, so the counter is drawn at 0, 10, 20… and at the end;
        // spans up to 100 draw every step, and `span > 100` keeps the divisor at least 1.
        if (!force && span > 100 && done != span && done % (span / 100) != 0) return;
        line += "  [" + l + "]";
    }
    if (!force && line == last_drawn_) return;
    last_drawn_ = line;
    // '\r' returns to the line start and "\x1b[K" erases what a longer previous line left behind.
    err_ << '\r' << line << "\x1b[K" << std::flush;
    line_open_ = true;
}

void CliUi::finish() {
    if (line_open_) err_ << '\n' << std::flush;
    line_open_ = false;
    // Clearing `last_drawn_` lets the next redraw write even an identical line on the fresh row.
    last_drawn_.clear();
}

void CliUi::print_line(const std::string& text) {
    finish();
    err_ << cp1251::to_utf8(text) << '\n';
}

void CliUi::print_output(const std::string& text) {
    finish();
    out_ << cp1251::to_utf8(text) << '\n';
}

bool CliUi::ask_yes_no(const std::string& caption, const std::string& question) {
    // Quiet only hides the echo; the answer is the one from `set_answer`, false unless set.
    if (!quiet_) print_line(caption + ": " + question + (answer_ ? " Да" : " Нет"));
    return answer_;
}

int CliUi::choose(const std::string& caption, const std::string& text, const std::vector<std::string>& options,
                  int unattended) {
    // An out-of-range `unattended`, such as -1, prints no answer and is still returned unchanged.
    const std::string answer = unattended >= 0 && unattended < static_cast<int>(options.size())
                                   ? options[static_cast<std::size_t>(unattended)]
                                   : "";
    print_line(caption + ": " + text + (answer.empty() ? "" : " " + answer));
    return unattended;
}

void CliUi::warn(const std::string& caption, const std::string& text) {
    print_line(caption.empty() ? text : caption + ": " + text);
}

std::vector<std::filesystem::path> CliUi::choose_files(const std::filesystem::path&, bool multiple) {
    // A single-file request with several files given yields only the first.
    if (!multiple && files_.size() > 1) return {files_.front()};
    return files_;
}

void CliUi::show_page(const std::filesystem::path& file) {
    if (!quiet_) print_line("Страница: " + cp1251::path_text(file));
}

}  // namespace ogl::cli
