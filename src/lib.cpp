// Start-up, the main window's set-up step, and the run of the application.
#include "lib.hpp"

#include "app_config.hpp"
#include "cli.hpp"
#include "close_prevention.hpp"
#include "host_commands.hpp"
#include "init_script_js.hpp"
#include "layout.hpp"
#include "logging.hpp"
#include "panic.hpp"
#include "platform.hpp"
#include "quit_file.hpp"
#include "send_to_bottom.hpp"

#include "shell/app.hpp"
#include "shell/url.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace velomar {
namespace {

constexpr const char* TARGET = "velomar";
constexpr std::size_t CONFIG_THREAD_STACK = 8 * 1024 * 1024;

// What the set-up step needs to build the main window.
struct WindowParams {
    std::string url;
    bool border = false;
    std::optional<WindowSize> size;
};

// Runs once on the event-loop thread before any window exists. Errors are the shell's to
// report; nothing is logged here on failure.
std::expected<void, std::string> set_up_main_window(shell::App& app, const WindowParams& params)
{
    auto url = shell::parse_url(params.url);
    if (!url) {
        return std::unexpected("invalid URL: " + std::string(shell::describe(url.error())));
    }
    shell::WindowBuilder builder(app, "main", url->href());
    builder.title("velomar").initialization_script(std::string(init_script_js));
    const auto placement = layout(params.border, params.size, [&] {
        // A monitor query that fails counts as no monitor.
        return app.primary_monitor().value_or(std::nullopt);
    });
    builder.resizable(placement.resizable)
        .inner_size(placement.inner_size)
        .decorations(placement.decorations);
    if (placement.position) {
        builder.position(*placement.position);
    }
    auto window = builder.build();
    if (!window) {
        return std::unexpected(std::move(window.error()));
    }
    logging::info(TARGET, "detected ", platform_name(), " platform");
    send_to_bottom::install(window->get());
    quit_file::spawn_monitor(app.handle());
    return {};
}

shell::Config make_config_on_own_thread(const std::string& page_url)
{
    auto config = run_on_thread<shell::Config>([&] { return make_app_config(page_url); },
                                               {.name = "velomar-config",
                                                .stack_size = CONFIG_THREAD_STACK});
    if (config) {
        return std::move(*config);
    }
    if (config.error() != THREAD_PANICKED) {
        panic("unable to create thread with 8MiB stack: " + config.error());
    }
    // The thread's panic is already in the log; end without unwinding any further.
    std::fputs("creating the generated configuration failed\n", stderr);
    std::fflush(nullptr);
    std::_Exit(101);
}

void start(int argc, char** argv)
{
    const Args args = parse_command_line(argc, argv);
    logging::init();
    logging::info(TARGET, std::string(40, '*'));
    logging::info(TARGET, "starting velomar v", VERSION);
    logging::debug(TARGET, "args: ", to_string(args));
    quit_file::remove_stale();

    WindowParams params{.url = args.url, .border = border(args), .size = window_size(args)};
    shell::AppBuilder builder;
    builder.invoke_handler(dispatch_host_command)
        .setup([params = std::move(params)](shell::App& app) {
            return set_up_main_window(app, params);
        })
        .on_window_event(on_window_event);

    auto app = std::move(builder).build(make_config_on_own_thread(args.url));
    if (!app) {
        panic("failed to run the application: " + app.error());
    }
    try {
        app->run();
    } catch (const shell::FatalError& error) {
        panic(error.what());
    }
}

} // namespace

void run(int argc, char** argv)
{
    run_main([&] { start(argc, argv); });
}

} // namespace velomar
