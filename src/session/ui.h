// The port through which a stage talks to whoever runs it: the window or the
// command line. Every text is Windows-1251.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ogl {

class Ui {
public:
    enum class Bar { Global, Local };

    virtual ~Ui() = default;
    // The status bar's one text.
    virtual void set_status(const std::string& text) = 0;
    // Sets a progress bar up: minimum, maximum, position at the minimum, step 1.
    void progress_setup(Bar bar, int minimum, int maximum) {
        maximum_[index(bar)] = maximum;
        bar_setup(bar, minimum, maximum);
    }
    // One step of a progress bar.
    void progress_step(Bar bar) { bar_step(bar); }
    // Sets a progress bar's position.
    void progress_set(Bar bar, int position) { bar_set(bar, position); }
    // Puts a progress bar at the maximum it was last set up with: the end of
    // a stage, however many of its steps were taken.
    void progress_finish(Bar bar) { bar_set(bar, maximum_[index(bar)]); }
    // A yes/no question; true for yes.
    virtual bool ask_yes_no(const std::string& caption, const std::string& question) = 0;
    // A choice between `options` (the first is the usual one) that only a
    // person at the window makes: the window asks; the command line and the
    // tests print or ignore the text and take `unattended`. Returns the index
    // of the option chosen.
    virtual int choose(const std::string& caption, const std::string& text, const std::vector<std::string>& options,
                       int unattended) {
        (void)caption, (void)text, (void)options;
        return unattended;
    }
    // Whether choose() asks a person.
    virtual bool interactive() const { return false; }
    // A warning with one OK button.
    virtual void warn(const std::string& caption, const std::string& text) = 0;
    // Lets the user choose workbooks to open, starting in a folder; empty when cancelled.
    virtual std::vector<std::filesystem::path> choose_files(const std::filesystem::path& folder, bool multiple) = 0;
    // Asks the preview to show a page.
    virtual void show_page(const std::filesystem::path& file) = 0;
    // Called between steps so a window can repaint; nothing for the command line.
    virtual void process_events() {}

protected:
    // What the front end shows of the progress bars.
    virtual void bar_setup(Bar bar, int minimum, int maximum) = 0;
    virtual void bar_step(Bar bar) = 0;
    virtual void bar_set(Bar bar, int position) = 0;

private:
    static int index(Bar bar) { return bar == Bar::Global ? 0 : 1; }
    int maximum_[2] = {0, 0};
};

// A Ui that does nothing and answers no; for tests and headless runs.
class NullUi : public Ui {
public:
    void set_status(const std::string&) override {}
    bool ask_yes_no(const std::string&, const std::string&) override { return false; }
    void warn(const std::string&, const std::string&) override {}
    std::vector<std::filesystem::path> choose_files(const std::filesystem::path&, bool) override { return {}; }
    void show_page(const std::filesystem::path&) override {}

protected:
    void bar_setup(Bar, int, int) override {}
    void bar_step(Bar) override {}
    void bar_set(Bar, int) override {}
};

}  // namespace ogl
