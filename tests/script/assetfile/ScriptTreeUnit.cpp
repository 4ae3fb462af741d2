// The script-tree fixture is compiled into each script test executable that uses it.
#include "tests/script/ScriptTree.cpp"  // NOLINT(bugprone-suspicious-include)
