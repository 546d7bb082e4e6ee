// url_probe end to end: a child process fed one JSON string per line must answer each line
// with one line of JSON before it gets the next, as a driving program waits for it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::chrono_literals;

// url_probe with its standard input and output connected to pipes held by the test.
class Probe {
public:
    Probe()
    {
        std::array<int, 2> to_child{};
        std::array<int, 2> from_child{};
        if (pipe(to_child.data()) != 0 || pipe(from_child.data()) != 0) {
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(to_child[0], STDIN_FILENO);
            dup2(from_child[1], STDOUT_FILENO);
            close(to_child[1]);
            close(from_child[0]);
            execl(URL_PROBE_PATH, URL_PROBE_PATH, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(to_child[0]);
        close(from_child[1]);
        m_input = to_child[1];
        m_output = from_child[0];
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    ~Probe()
    {
        close(m_input);
        close(m_output);
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    bool started() const { return m_pid > 0; }

    // Sends one line and waits, up to a deadline, for the one line that answers it.
    std::optional<std::string> ask(std::string_view line)
    {
        const std::string sent = std::string(line) + '\n';
        if (write(m_input, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size())) {
            return std::nullopt;
        }
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (true) {
            if (const std::size_t end = m_pending.find('\n'); end != std::string::npos) {
                std::string answer = m_pending.substr(0, end);
                m_pending.erase(0, end + 1);
                return answer;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd readable{m_output, POLLIN, 0};
            if (left <= 0ms || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
                return std::nullopt;
            }
            std::array<char, 4096> chunk{};
            const ssize_t got = read(m_output, chunk.data(), chunk.size());
            if (got <= 0) {
                return std::nullopt;
            }
            m_pending.append(chunk.data(), static_cast<std::size_t>(got));
        }
    }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_pending;
};

TEST(UrlProbe, AnswersEachLineBeforeTheNextArrives)
{
    Probe probe;
    ASSERT_TRUE(probe.started());
    // columns: line sent | line expected back
    const std::vector<std::pair<std::string_view, std::string_view>> exchanges = {
        {R"("http://[::1]:8899/control/?iframe=0")", R"({"href":"http://[::1]:8899/control/?iframe=0"})"},
        {R"("HTTP://EXAMPLE.com:80/a/../b")", R"({"href":"http://example.com/b"})"},
        {R"("http://a:99999/")", R"({"error":"invalid port number"})"},
        {R"("")", R"({"error":"relative URL without a base"})"},
        {R"("http://a/\u0000\"\\\u00e9")", R"({"href":"http://a/%00%22/%C3%A9"})"},
        {R"("sc:\ud800x\udbff\udfff")", R"({"href":"sc:%EF%BF%BDx%F4%8F%BF%BF"})"},
        {R"("ws://h/\\ud800")", R"({"href":"ws://h//ud800"})"},
        {R"(not json)", R"({"error":"input line is not a JSON string"})"},
        {R"(["http://a/"])", R"({"error":"input line is not a JSON string"})"},
        {R"("https://a/"   )", R"({"href":"https://a/"})"},
    };
    for (const auto& [line, expected] : exchanges) {
        SCOPED_TRACE(std::string(line));
        EXPECT_EQ(probe.ask(line), std::optional<std::string>(expected));
    }
}

} // namespace
