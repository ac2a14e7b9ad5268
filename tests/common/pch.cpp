// SPDX-License-Identifier: MIT
// The one source of the targets that precompile the tests' Qt headers (tests/CMakeLists.txt).
