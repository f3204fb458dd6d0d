#include "cli/archive_options.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <iterator>
#include <optional>
#include <sstream>

#include "program/config_file.h"

namespace yj {
namespace {

// CLI11's own TOML reading, which also keeps the text for the line numbers of
// its messages and can be told to hand over nothing (--no-config) or a single
// setting (to find the one at fault).
class ConfigReader : public CLI::ConfigTOML {
 public:
  explicit ConfigReader(const CLI::Option* noConfig) : noConfig_(noConfig) {}

  std::vector<CLI::ConfigItem> from_config(std::istream& input) const override {
    if (noConfig_->count() > 0) return {};
    text_.assign(std::istreambuf_iterator<char>(input), {});
    std::istringstream copy(text_);
    std::vector<CLI::ConfigItem> read = CLI::ConfigTOML::from_config(copy);
    read_ = true;
    if (!only_) return read;
    if (*only_ >= read.size()) return {};
    return {read[*only_]};
  }

  static constexpr size_t kNothing = SIZE_MAX;

  bool read() const { return read_; }
  const std::string& text() const { return text_; }
  // One setting (kNothing: none) instead of all.
  void HandOverOnly(size_t item) { only_ = item; }
  // The settings of the file last read, in its order.
  std::vector<CLI::ConfigItem> Items() const {
    std::istringstream copy(text_);
    return CLI::ConfigTOML::from_config(copy);
  }

 private:
  const CLI::Option* noConfig_;
  std::optional<size_t> only_;
  mutable std::string text_;
  mutable bool read_ = false;
};

// A mistake in the configuration file, told in full.
class ConfigFileFault : public CLI::ParseError {
 public:
  explicit ConfigFileFault(const std::string& message)
      : CLI::ParseError("ConfigFileFault", message, CLI::ExitCodes::ConfigError) {}
};

// What is wrong with one setting, for the user.
std::string SettingProblem(const CLI::ParseError& error) {
  const std::string message = error.what();
  if (dynamic_cast<const CLI::ConfigError*>(&error) != nullptr) {
    return message.find("not allowed") != std::string::npos ? "这个选项不能写在配置文件里"
                                                            : "没有这个选项";
  }
  const size_t colon = message.find(": ");
  if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr && colon != std::string::npos) {
    return "值无效：" + message.substr(colon + 2);
  }
  return "值无效（" + message + "）";
}

// Parses once more with each setting alone, and names the first that fails.
std::string FindFaultySetting(CLI::App& app, ConfigReader& reader,
                              const std::vector<std::string>& reversedArguments,
                              const std::string& file) {
  const std::vector<CLI::ConfigItem> items = reader.Items();
  for (size_t item = 0; item < items.size(); ++item) {
    // CLI11 marks where a [section] opens and closes with items of their own.
    if (items[item].name == "++" || items[item].name == "--") continue;
    reader.HandOverOnly(item);
    app.clear();
    std::vector<std::string> arguments = reversedArguments;
    try {
      app.parse(arguments);
    } catch (const CLI::ParseError& error) {
      const std::string key = items[item].fullname();
      const int line = LineOfKey(reader.text(), key);
      const std::string where = line > 0 ? " 第 " + std::to_string(line) + " 行，" : "，";
      return "配置文件 " + file + where + key + "：" + SettingProblem(error);
    }
  }
  return {};
}

}  // namespace

void AddArchiveOptions(CLI::App& app, CommandLine& command) {
  app.add_option("--download-archive", command.downloadArchive);
  // --no-config wins over the file, even one named with --config.
  CLI::Option* noConfig = app.add_flag("--no-config", command.noConfig)->configurable(false);
  app.set_config("--config", DefaultConfigFile().string());
  app.config_formatter(std::make_shared<ConfigReader>(noConfig));
  // A key the program does not know is a mistake worth hearing about.
  app.allow_config_extras(CLI::config_extras_mode::error);
}

void ParseWithConfigFile(CLI::App& app, std::vector<std::string>& reversedArguments,
                         const CommandLine& command) {
  // Help, the version, the demo and the addresses belong to one run, never to
  // every run.
  for (CLI::Option* option : app.get_options()) {
    if (option->get_positional() || option->check_lname("help") || option->check_lname("version") ||
        option->check_lname("demo")) {
      option->configurable(false);
    }
  }
  const auto reader = std::dynamic_pointer_cast<ConfigReader>(app.get_config_formatter_base());
  const std::vector<std::string> arguments = reversedArguments;
  try {
    app.parse(reversedArguments);
    return;
  } catch (const CLI::FileError& error) {
    throw ConfigFileFault("无法读取配置文件 " + app.get_config_ptr()->as<std::string>());
  } catch (const CLI::ParseError& error) {
    if (reader == nullptr || !reader->read()) throw;
    const CLI::Option* config = app.get_config_ptr();
    const std::string file =
        config->count() > 0 ? config->as<std::string>() : DefaultConfigFile().string();
    std::string fault = FindFaultySetting(app, *reader, arguments, file);
    if (fault.empty()) fault = "配置文件 " + file + "：" + error.what();
    // The command line alone: its own fault comes first, and help or the
    // version is shown whatever the file holds.
    reader->HandOverOnly(ConfigReader::kNothing);
    app.clear();
    reversedArguments = arguments;
    app.parse(reversedArguments);
    if (command.help || command.version) return;
    throw ConfigFileFault(fault);
  }
}

}  // namespace yj
