#include "utility/command_line.hpp"

#include <cstdio>
#include <memory>

#include "utility/printable.hpp"

namespace zeph {
namespace {

// Usage first, then what the program does, its options, and the footer; options show the name
// of their value only, not CLI11's types and ranges.
// The value's name as the usage line writes it (N, DIR, FILE), without the checks CLI11 adds.
std::string valueName(const CLI::Option& option) {
    const std::string name = option.get_type_name();
    return name.substr(0, name.find(':'));
}

// "--jobs needs a number": what a missing value is, in words.
std::string missingValue(const CLI::App& app, const std::string& message) {
    const std::string flag = message.substr(0, message.find(':'));
    const CLI::Option* option = nullptr;
    for (const CLI::Option* candidate : app.get_options()) {
        if (candidate->check_name(flag)) option = candidate;
    }
    if (option == nullptr || message.find(" missing") == std::string::npos) return message;
    const std::string value = valueName(*option);
    const std::string words = value == "N" ? "a number"
        : value == "DIR"                   ? "a folder"
        : value == "FILE"                  ? "a file name"
                                           : value;
    return flag + " needs " + words;
}

class ProgramFormatter : public CLI::Formatter {
public:
    explicit ProgramFormatter(std::string usage) : usage_(std::move(usage)) { column_width(22); }

    std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode mode) const override {
        std::string out = usage_ + "\n";
        if (!app->get_description().empty()) out += app->get_description() + "\n";
        out += make_groups(app, mode);
        const std::string footer = app->get_footer();
        if (!footer.empty()) out += "\n" + footer + "\n";
        return out;
    }

    std::string make_option_opts(const CLI::Option* option) const override {
        return option->get_type_size() == 0 ? std::string() : " " + valueName(*option);
    }

private:
    std::string usage_;
};

}  // namespace

const char* projectVersion() { return ZEPH_VERSION; }

void describeProgram(CLI::App& app, const std::string& usage, const std::string& footer) {
    app.formatter(std::make_shared<ProgramFormatter>(usage));
    app.footer(footer);
    app.set_help_flag("-h,--help", "show this help and exit");
    app.set_version_flag("-V,--version", app.get_name() + " " + projectVersion(), "show the version and exit");
}

std::optional<int> parseCommandLine(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::CallForVersion& version) {
        std::printf("%s\n", version.what());
        return 0;
    } catch (const CLI::ArgumentMismatch& error) {
        // CLI11 quotes the argument: it is shown, never sent to the terminal as it is.
        const std::string message = printableText(missingValue(app, error.what()));
        std::fprintf(stderr, "%s: %s (see %s --help)\n", app.get_name().c_str(), message.c_str(),
                     app.get_name().c_str());
        return 2;
    } catch (const CLI::ParseError& error) {
        std::fprintf(stderr, "%s: %s (see %s --help)\n", app.get_name().c_str(), printableText(error.what()).c_str(),
                     app.get_name().c_str());
        return 2;
    }
}

}  // namespace zeph
