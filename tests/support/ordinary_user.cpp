/*
 * Forks a child that gives up root, runs the case and writes its answer into a pipe. The parent
 * reads that pipe to its end, reaps the child and only then removes both folders. A signal or a
 * nonzero exit outranks an empty answer, so a crashed case can't pass as success.
 */
#include "ordinary_user.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

bool IsRoot() {
    return geteuid() == 0;
}

std::string RunAsOrdinaryUser(const std::function<std::string(const std::string& folder)>& body) {
    // Under /tmp, which every user may pass through, rather than under the test's own home.
    char pattern[] = "/tmp/sonavert-user-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return "cannot make a folder";
    const std::string folder = pattern;
    // The user's own state folder, apart from the case's folder, whose entries a case counts.
    char statePattern[] = "/tmp/sonavert-user-state-XXXXXX";
    if (mkdtemp(statePattern) == nullptr)
        return "cannot make a state folder";
    const std::string state = statePattern;
    chmod(folder.c_str(), 0755);
    if (IsRoot() && (chown(folder.c_str(), OrdinaryUid, OrdinaryUid) != 0 ||
                     chown(state.c_str(), OrdinaryUid, OrdinaryUid) != 0))
        return "cannot give the folder to the ordinary user";
    int channel[2];
    if (pipe(channel) != 0)
        return "cannot make a pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        std::string answer;
        // The user id goes last: once it is dropped, the process may no longer change its groups.
        if (IsRoot() &&
            (setgroups(0, nullptr) != 0 || setgid(OrdinaryUid) != 0 || setuid(OrdinaryUid) != 0))
            answer = "cannot drop to the ordinary user";
        else if (geteuid() == 0)
            answer = "still root";
        else
            answer = body(folder);
        const ssize_t written = write(channel[1], answer.data(), answer.size());
        // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
        // otherwise run or be flushed twice.
        _exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
    }
    // While the parent holds its own write end open, read never reports the end and the loop below
    // would hang.
    close(channel[1]);
    std::string answer;
    char buffer[512];
    // Read before waitpid, since a child whose answer overfills the pipe blocks until somebody
    // reads.
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Made writable again first: a case may have left read-only folders behind.
    std::error_code error;
    // Each folder is opened up before the iterator's next step descends into it, so nested closed
    // ones are reached too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        chmod(entry.path().c_str(), 0755);
    std::filesystem::remove_all(folder, error);
    std::filesystem::remove_all(state, error);
    if (WIFSIGNALED(status))
        return "the case was ended by signal " + std::to_string(WTERMSIG(status)) + " " +
               strsignal(WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the case did not end cleanly: " + answer;
    return answer;
}
