// Wildcard patterns as the shell matches file names: "*" stands for any run of characters,
// "?" for one, and letters match without regard to case.
#pragma once

#include <string_view>

bool MatchesWildcard(std::string_view name, std::string_view pattern);
