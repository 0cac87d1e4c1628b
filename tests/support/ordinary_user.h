// Runs a case as an ordinary user. The tests run as root in CI, and root may write any file:
// a case about permissions proves nothing there unless it runs as somebody else.
#pragma once

#include <functional>
#include <string>

// The user an ordinary-user case runs as: "nobody" (65534) when this process is root, else
// this process's own user.
inline constexpr unsigned OrdinaryUid = 65534;

// Runs body in a child process that has dropped to the ordinary user, in a new folder that this
// user owns (mode 0755, removed afterwards). Answers what body answered: empty for success,
// else what went wrong; a child that ended any other way (a signal, say) is described too.
std::string RunAsOrdinaryUser(const std::function<std::string(const std::string& folder)>& body);

// True when this process may change files' owners (it runs as root).
bool IsRoot();
