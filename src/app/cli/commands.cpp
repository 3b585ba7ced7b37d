#include "app/cli/commands.h"

#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include "common/cp1251.h"
#include "ogl_version.h"

namespace ogl::cli {

CLI::App* Cli::add_command(const std::string& name, const std::string& description, Action action, Start start,
                           std::optional<Stage> stage) {
    CLI::App* sub = app_.add_subcommand(name, description);
    sub->group(utf8("Команды"));
    sub->option_defaults()->group(utf8("Параметры"));
    // The help flag came with the subcommand, before its option defaults.
    if (CLI::Option* help = sub->get_help_ptr()) help->group(utf8("Параметры"));
    entries_.push_back(Entry{sub, std::move(action), start, stage});
    return sub;
}

const Cli::Entry* Cli::chosen() const {
    for (const Entry& e : entries_)
        if (e.sub->parsed()) return &e;
    return nullptr;
}

std::filesystem::path absolute_argument(const std::string& arg) {
    const std::filesystem::path p(arg);
    if (p.is_absolute()) return p;
    return std::filesystem::current_path() / p;
}

void register_all(Cli& cli) {
#define OGL_CLI_REGISTER(name) register_##name(cli);
    OGL_CLI_COMMANDS(OGL_CLI_REGISTER)
#undef OGL_CLI_REGISTER
}

namespace {

// Whether the program frees its memory before it ends even when it need not:
// under AddressSanitizer, whose leak check runs at exit and would otherwise
// never see what the program holds.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFreesAtExit = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kFreesAtExit = true;
#else
constexpr bool kFreesAtExit = false;
#endif
#else
constexpr bool kFreesAtExit = false;
#endif

// The text after the last ": " of a message of CLI11 (the value the user
// typed), or nothing.
std::string argument_of(const std::string& message) {
    const std::size_t colon = message.rfind(": ");
    return colon == std::string::npos ? std::string() : message.substr(colon + 2);
}

// The command line's parsed levels: the program and the command chosen.
std::vector<const CLI::App*> parsed_levels(const CLI::App* app) {
    std::vector<const CLI::App*> levels{app};
    for (const CLI::App* sub : app->get_subcommands()) levels.push_back(sub);
    return levels;
}

// A usage error in Russian (CLI11 speaks English), with the way to the help.
// The kind of error is told by its type; the names and values quoted come from
// the parsed options, the user's own (UTF-8).
std::string usage_failure(const CLI::App* app, const CLI::Error& e) {
    const std::string what = e.what();
    std::string text;
    std::string commands;
    for (const CLI::App* sub : app->get_subcommands({})) commands += (commands.empty() ? "" : ", ") + sub->get_name();
    const bool no_command = app->get_subcommands().empty();
    // A word where the command belongs that names none ("indx") is left over
    // by the parser as an extra argument.
    const std::vector<std::string> left = app->remaining();
    const bool required = dynamic_cast<const CLI::RequiredError*>(&e) != nullptr;
    const bool extras = dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr;
    if (no_command && (required || extras) && !left.empty() && !left.front().empty() && left.front()[0] != '-') {
        text = utf8("Неизвестная команда: ") + left.front() + "\n" + utf8("Команды: ") + commands;
    } else if (required && no_command) {
        text = utf8("Не указана команда (") + commands + ")";
    } else if (required) {
        std::string name;
        for (const CLI::App* level : parsed_levels(app))
            for (const CLI::Option* opt : level->get_options())
                if (name.empty() && opt->get_required() && opt->count() == 0) name = opt->get_name();
        text = utf8("Не указан обязательный аргумент ") + name;
    } else if (extras) {
        std::string list;
        for (const std::string& w : app->remaining(true)) list += (list.empty() ? "" : " ") + w;
        text = utf8("Лишние аргументы: ") + list;
    } else if (dynamic_cast<const CLI::ValidationError*>(&e)) {
        // The message starts with the option's name.
        const std::string option = what.substr(0, what.find(':'));
        std::string value = argument_of(what);
        for (const CLI::App* level : parsed_levels(app))
            if (const CLI::Option* opt = level->get_option_no_throw(option); opt && !opt->results().empty())
                value = opt->results().back();
        text = utf8(option == "--folder" ? "Нет такой папки" : "Недопустимое значение") + " (" + option + "): " + value;
    } else if (dynamic_cast<const CLI::ConversionError*>(&e)) {
        text = utf8("Недопустимое значение: ") + argument_of(what);
    } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        text = utf8("Неверное число значений: ") + what;
    } else {
        text = utf8("Ошибка в командной строке: ") + what;
    }
    return text + "\n" + utf8("Справка: oglavlenie-cli --help") + "\n";
}

// Columns a UTF-8 text takes on a terminal: one per character.
std::size_t columns(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// CLI11's help with its columns counted in characters, not bytes, so that
// Russian names line up with English ones.
class AlignedFormatter : public CLI::Formatter {
public:
    std::string make_option(const CLI::Option* opt, bool is_positional) const override {
        return line(make_option_name(opt, is_positional) + make_option_opts(opt), make_option_desc(opt));
    }
    std::string make_subcommand(const CLI::App* sub) const override {
        return line(sub->get_display_name(true), sub->get_description());
    }
    // The value's kind as the user reads it: a value checked against a list
    // shows the list ("{djvu,pdf}"), any other the Russian word for its type
    // ("TEXT:DIR" is "ПАПКА").
    std::string make_option_opts(const CLI::Option* opt) const override {
        if (!opt->get_option_text().empty() || opt->get_type_size() == 0) return CLI::Formatter::make_option_opts(opt);
        std::string out;
        const std::string type = opt->get_type_name();
        if (!type.empty()) {
            const std::size_t colon = type.find(':');
            const std::string base = type.substr(0, colon);
            const std::string check = colon == std::string::npos ? std::string() : type.substr(colon + 1);
            out += " " + (check.empty() ? get_label(base) : check.front() == '{' ? check : get_label(check));
        }
        if (!opt->get_default_str().empty()) out += "=" + opt->get_default_str();
        if (opt->get_expected_max() == CLI::detail::expected_max_vector_size)
            out += " ...";
        else if (opt->get_expected_min() > 1)
            out += " x " + std::to_string(opt->get_expected());
        if (opt->get_required()) out += " " + get_label("REQUIRED");
        return out;
    }

private:
    std::string line(const std::string& name, const std::string& description) const {
        const std::size_t width = get_column_width();
        std::string out = "  " + name;
        std::size_t used = columns(out);
        if (!description.empty()) {
            if (used >= width) {
                out += '\n';
                used = 0;
            }
            out.append(width - used, ' ');
            for (const char c : description) {
                out += c;
                if (c == '\n') out.append(width, ' ');
            }
        }
        return out + '\n';
    }
};

// Help in Russian: CLI11's labels, groups and help flag. Global options are
// taken after the command as well (fallthrough), as users type them.
void speak_russian(CLI::App& app) {
    auto formatter = std::make_shared<AlignedFormatter>();
    formatter->column_width(34);
    for (const auto& [key, value] : {std::pair<const char*, const char*>{"Usage", "Запуск"},
                                     {"OPTIONS", "ПАРАМЕТРЫ"},
                                     {"SUBCOMMAND", "КОМАНДА"},
                                     {"SUBCOMMANDS", "КОМАНДЫ"},
                                     {"Positionals", "Аргументы"},
                                     {"REQUIRED", "(обязательно)"},
                                     {"TEXT", "ТЕКСТ"},
                                     {"DIR", "ПАПКА"},
                                     {"FILE", "ФАЙЛ"},
                                     {"TEXT:DIR", "ПАПКА"},
                                     {"TEXT:FILE", "ФАЙЛ"},
                                     {"TEXT:PATH(existing)", "ПУТЬ"},
                                     {"INT", "ЧИСЛО"},
                                     {"UINT", "ЧИСЛО"},
                                     {"FLOAT", "ЧИСЛО"},
                                     {"NUMBER", "ЧИСЛО"},
                                     {"BOOLEAN", "ДА/НЕТ"},
                                     {"Env", "Переменная"},
                                     {"Needs", "Требует"},
                                     {"Excludes", "Исключает"}})
        formatter->label(key, utf8(value));
    app.formatter(formatter);
    app.option_defaults()->group(utf8("Параметры"));
    app.set_help_flag("-h,--help", utf8("показать эту справку и выйти"));
    app.failure_message(usage_failure);
    app.fallthrough();
}

// A stage's failure as the user reads it: the message, and under it what lay
// behind it.
void report_failure(CliUi& ui, const std::exception& e) {
    ui.print_line(e.what());
    if (const auto* stage = dynamic_cast<const StageError*>(&e); stage && !stage->detail().empty())
        ui.print_line("  " + stage->detail());
}

}  // namespace

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool err_is_terminal,
        bool exit_when_done) {
    CLI::App app{"Сборка, индексация и навигация оглавления архива журнала (командная строка)", "oglavlenie-cli"};
    // The program's own texts above are Windows-1251; CLI11 prints bytes, so
    // give it UTF-8.
    app.description(cp1251::to_utf8(app.get_description()));
    speak_russian(app);
    std::string folder;
    std::string errors_file;
    bool quiet = false;
    bool ignore_spreadsheet_lock = false;
    app.add_option("--folder", folder,
                   utf8("папка программы: в ней content.xls и все результаты (по умолчанию текущая папка)"))
        ->check(CLI::Validator(CLI::ExistingDirectory).description(""))
        ->type_name(utf8("ПАПКА"));
    app.add_option("--errors", errors_file, utf8("сохранить журнал ошибок в этот файл (Windows-1251, CR LF)"))
        ->type_name(utf8("ФАЙЛ"));
    app.add_flag("--quiet", quiet, utf8("без сообщений о ходе работы"));
    app.add_flag("--ignore-spreadsheet-lock", ignore_spreadsheet_lock,
                 utf8("сохранять книгу, даже если файл блокировки редактора таблиц говорит, что она открыта там"));
    app.set_version_flag("--version", std::string("oglavlenie-cli ") + OGL_VERSION,
                         utf8("показать версию программы и выйти"));
    app.require_subcommand(1);

    Cli cli(app);
    register_all(cli);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e, out, err);
        return code == 0 ? 0 : 2;
    }
    const Cli::Entry* entry = cli.chosen();
    if (!entry) return 2;

    CliUi ui(out, err, err_is_terminal, quiet);
    Session session(ui);
    session.ignore_spreadsheet_lock = ignore_spreadsheet_lock;
    int status = 0;

    // A command that fails for the reason the start-up already gave (no
    // contents workbook) does not say it again.
    std::string start_up_failure;
    std::optional<bool> simple_mode;
    if (entry->start == Cli::Start::BuildMode) simple_mode = false;
    if (entry->start == Cli::Start::CheckMode || entry->start == Cli::Start::NoBook) simple_mode = true;
    const std::filesystem::path app_folder =
        folder.empty() ? std::filesystem::current_path() : absolute_argument(folder);
    // A stage that writes into the archive holds its lock from before
    // anything is read until it ends; a busy archive stops it here.
    std::optional<StageRun> stage_run;
    if (entry->stage) {
        try {
            session.app_folder = app_folder;
            stage_run.emplace(session, *entry->stage);
        } catch (const std::exception& e) {
            report_failure(ui, e);
            ui.finish();
            return 1;
        }
    }
    try {
        // Like the window, a failed start is reported and the command still runs:
        // it decides what it can do without the contents workbook.
        start_up(session, app_folder, simple_mode);
    } catch (const std::exception& e) {
        report_failure(ui, e);
        start_up_failure = e.what();
    }
    if (!session.content_book_note.empty()) ui.print_line(session.content_book_note);

    try {
        entry->action(session, ui);
    } catch (const std::exception& e) {
        if (e.what() != start_up_failure) report_failure(ui, e);
        status = 1;
    }
    stage_run.reset();
    ui.finish();

    for (const std::string& line : session.errors.lines()) ui.print_line(line);
    if (!errors_file.empty()) {
        try {
            session.errors.save(absolute_argument(errors_file));
        } catch (const std::exception& e) {
            report_failure(ui, e);
            status = 1;
        }
    }
    if (exit_when_done && !kFreesAtExit) {
        out.flush();
        err.flush();
        std::fflush(nullptr);
        std::_Exit(status);
    }
    shut_down(session);
    return status;
}

}  // namespace ogl::cli
