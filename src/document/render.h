// Rendering a layout with a record into the text of a document.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "document/config_data.h"
#include "document/layouts.h"

/// The whole document `layout` gives for `data`, ending in a line feed; every string reads back
/// as typed. Never fails.
std::string renderDocument(const ConfigData& data, const Layout& layout);

/// Takes the next part of a document, in order; returns false to stop the rendering.
using DocumentSink = std::function<bool(std::string_view)>;

/// The same document handed to `sink` a few tens of kilobytes at a time, so a large one never
/// sits in memory whole. Returns false as soon as `sink` does, true when all was taken.
bool renderDocument(const ConfigData& data, const Layout& layout, const DocumentSink& sink);
