// Test helpers that only POSIX systems have: a shell, descriptors, other users.
#pragma once

#include <cstddef>
#include <string>

// Runs a command through the shell and returns its standard output.
std::string Capture(const std::string& command, int* status = nullptr);
// The text quoted for the shell.
std::string ShellQuoted(const std::string& text);
// The number of descriptors this process holds open.
std::size_t OpenDescriptors();
// Whether the tests may run a program as user nobody (root with runuser).
bool CanRunAsNobody();
