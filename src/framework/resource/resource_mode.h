#pragma once
// ResourceMode: where the game's resources come from. The startup procedures branch on it: the
// single-package mode only initialises the resources it ships with; the updatable modes check a
// version server and download what changed first.

namespace carvex {

enum class ResourceMode {
  Unspecified = 0,            ///< not set; treated like an updatable mode by the startup chain
  Package = 1,                ///< every resource ships in the installed package
  Updatable = 2,              ///< resources are checked and downloaded before the game starts
  UpdatableWhilePlaying = 3,  ///< resources may also be downloaded while the game runs
};

/// "Unspecified", "Package", "Updatable" or "UpdatableWhilePlaying".
const char* ResourceModeName(ResourceMode mode);

}  // namespace carvex
