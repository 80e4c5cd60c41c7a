// Marks a function exported from one of NUV's DLLs: undecorated C name,
// default (cdecl) calling convention, so every caller finds it by name.
#pragma once
#define NUV_EXPORT extern "C" __declspec(dllexport)
