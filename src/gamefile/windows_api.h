// The Windows API headers for the Windows side of the platform layer, without
// the macros that would rename functions of the program's own (ReplaceFile
// is also a Windows call, made a macro for its A and W forms).
#pragma once

#ifdef _WIN32
#include <windows.h>

#undef ReplaceFile
#undef DeleteFile
#undef CopyFile
#undef MoveFile
#endif
