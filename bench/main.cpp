// The benchmark: generates a full-size synthetic archive (and the same at two
// and four times the rows), runs collect, index and build on it through the
// library, and prints a table of wall time, rows per second and the process's
// peak memory per stage. Each size runs in a process of its own so that the
// peak memory of one size does not hide the next.
//
//   ogl-bench [--scales 1,2,4] [--package] [--keep DIR]
//   ogl-bench --generate DIR [--scales N] [--package]
//
// --generate only writes the archive of the first scale into DIR and lists its
// issue workbooks on standard output, one path a line, so that the stages can
// be run on it by the command line (scripts/bench-instructions.sh counts their
// instructions that way).
//
// The contents workbook is an .xls file up to twice the size; four times the
// archive outgrows an .xls sheet (65 536 rows) in its author index, so there it
// is a package (the engine picks the format by content). --package makes it a
// package at every size, so that the growth is measured on one format.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "archive/global_content.h"
#include "collect/collect_data.h"
#include "common/cp1251.h"
#include "generate.h"
#include "index/initiate_data.h"
#include "session/session.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Answers the stages' questions as a batch run would: the generated issue
// workbooks are the files chosen, no interpolation.
class BenchUi : public ogl::NullUi {
public:
    explicit BenchUi(std::vector<fs::path> files) : files_(std::move(files)) {}
    std::vector<fs::path> choose_files(const fs::path&, bool) override { return files_; }

private:
    std::vector<fs::path> files_;
};

double peak_mb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

struct Row {
    std::string stage;
    double seconds = 0;
    double peak = 0;
};

// From three times the size on, "Авторы" outgrows the 65 536 rows of an .xls
// sheet, so the contents workbook is made a package.
bool as_package(int scale) { return scale >= 3; }

int run_size(int scale, const fs::path& folder, bool all_packages) {
    ogl::bench::ArchiveSpec spec;
    spec.scale = scale;
    spec.content_as_xlsx = all_packages || as_package(scale);
    fs::remove_all(folder);
    const auto t0 = Clock::now();
    const ogl::bench::Archive archive = ogl::bench::generate_archive(folder, spec);
    const double gen_s = std::chrono::duration<double>(Clock::now() - t0).count();
    // The generated files go to the disk before the clock starts, so that the
    // workbook's synced save does not pay for writing them.
    ::sync();

    BenchUi ui(archive.issues);
    ogl::Session session(ui);
    std::vector<Row> rows;
    auto timed = [&](const char* name, auto&& fn) {
        const auto start = Clock::now();
        fn();
        rows.push_back({name, std::chrono::duration<double>(Clock::now() - start).count(), peak_mb()});
    };
    try {
        timed("open", [&] { ogl::start_up(session, folder); });
        timed("collect", [&] { ogl::btn_Collect_DataClick(session); });
        timed("index", [&] { ogl::Initiate_Data(session); });
        timed("build", [&] { ogl::Global_Content_Create(session); });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ogl-bench: stage failed: %s\n", ogl::cp1251::to_utf8(e.what()).c_str());
        if (const auto* se = dynamic_cast<const ogl::StageError*>(&e); se && !se->detail().empty())
            std::fprintf(stderr, "  %s\n", ogl::cp1251::to_utf8(se->detail()).c_str());
        return 1;
    }
    double total = 0;
    for (const auto& r : rows) {
        total += r.seconds;
        std::printf("%5dx %8zu %-8s %9.3f %12.0f %9.1f\n", scale, archive.rows, r.stage.c_str(), r.seconds,
                    static_cast<double>(archive.rows) / std::max(r.seconds, 1e-9), r.peak);
    }
    std::printf("%5dx %8zu %-8s %9.3f %12.0f %9.1f   (generation %.2f s, %zu log entries%s)\n", scale, archive.rows,
                "total", total, static_cast<double>(archive.rows) / std::max(total, 1e-9), peak_mb(), gen_s,
                session.errors.size(), spec.content_as_xlsx ? ", content workbook as a package" : "");
    std::fflush(stdout);
    if (FILE* f = std::fopen((folder / "total.txt").c_str(), "w")) {
        std::fprintf(f, "%.6f %zu\n", total, archive.rows);
        std::fclose(f);
    }
    return 0;
}

double time_libreoffice(const fs::path& workbook) {
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) return -1;
    const fs::path out = workbook.parent_path() / "lo-out";
    fs::create_directories(out);
    const std::string cmd =
        "soffice -env:UserInstallation=file:///tmp/ogl-bench-lo --headless --convert-to xlsx --outdir '" +
        out.string() + "' '" + workbook.string() + "' >/dev/null 2>&1";
    // One warm-up run so that the profile is made outside the measurement.
    std::system(cmd.c_str());
    const auto start = Clock::now();
    const int rc = std::system(cmd.c_str());
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    return rc == 0 ? s : -1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> scales = {1, 2, 4};
    fs::path base = fs::temp_directory_path() / "ogl-bench";
    bool all_packages = false;
    fs::path generate_only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--scales" && i + 1 < argc) {
            scales.clear();
            std::stringstream ss(argv[++i]);
            std::string item;
            while (std::getline(ss, item, ',')) scales.push_back(std::atoi(item.c_str()));
        } else if (a == "--package") {
            all_packages = true;
        } else if (a == "--keep" && i + 1 < argc) {
            base = argv[++i];
        } else if (a == "--generate" && i + 1 < argc) {
            generate_only = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: ogl-bench [--scales 1,2,4] [--package] [--keep DIR]\n"
                         "       ogl-bench --generate DIR [--scales N] [--package]\n");
            return 2;
        }
    }
    if (!generate_only.empty()) {
        ogl::bench::ArchiveSpec spec;
        spec.scale = scales.empty() ? 1 : scales.front();
        spec.content_as_xlsx = all_packages || as_package(spec.scale);
        fs::remove_all(generate_only);
        const ogl::bench::Archive archive = ogl::bench::generate_archive(generate_only, spec);
        for (const fs::path& issue : archive.issues) std::printf("%s\n", issue.c_str());
        return 0;
    }
    std::printf("%6s %8s %-8s %9s %12s %9s\n", "size", "rows", "stage", "seconds", "rows/s", "peak MB");
    std::fflush(stdout);
    for (int scale : scales) {
        const pid_t pid = fork();
        if (pid == 0) _exit(run_size(scale, base / ("x" + std::to_string(scale)), all_packages));
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    }
    // Each size's total time and rows, as its process left them.
    auto totals_of = [&](int scale) {
        std::pair<double, double> t{0, 0};
        if (FILE* f = std::fopen((base / ("x" + std::to_string(scale)) / "total.txt").c_str(), "r")) {
            if (std::fscanf(f, "%lf %lf", &t.first, &t.second) != 2) t = {0, 0};
            std::fclose(f);
        }
        return t;
    };
    const auto [ours, first_rows] = totals_of(scales.front());
    if (scales.size() > 1) {
        const auto [last_s, last_rows] = totals_of(scales.back());
        const bool mixed = !all_packages && !as_package(scales.front()) && as_package(scales.back());
        if (ours > 0 && first_rows > 0)
            std::printf("growth: %.2fx the rows (%dx to %dx) took %.2fx the time%s\n", last_rows / first_rows,
                        scales.front(), scales.back(), last_s / ours,
                        mixed ? " (content.xls against a package: `--package` compares one format)" : "");
    }
    const fs::path full = base / ("x" + std::to_string(scales.front())) / "content.xls";
    const double lo = time_libreoffice(full);
    if (lo > 0)
        std::printf(
            "yardstick: LibreOffice headless opens and converts the full content.xls in %.2f s; "
            "the whole pipeline takes %.2f of that (%.3f s)\n",
            lo, ours / lo, ours);
    else
        std::printf("yardstick: LibreOffice not available, no comparison\n");
    return 0;
}
