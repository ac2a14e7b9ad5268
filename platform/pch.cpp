// SPDX-License-Identifier: MIT
// The one source of the targets that precompile Qt headers (CMakeLists.txt, tests/CMakeLists.txt).
