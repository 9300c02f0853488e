// The file-name dialog a tool shows when the user picks where to save: Qt's own file dialog, or an
// installed responder that answers instead. Stands in for GetSaveFileName; no open dialog, no hooks.
#pragma once

#include <functional>
#include <string>

namespace platform::dialog {

class DialogWindow;

struct SaveFileRequest {
  std::string caption;
  std::string startPath;  // the file name offered first, with its folder
  std::string filter;     // e.g. "Episodes (*.kep);;All files (*)"
};

// Asks modally over `owner` (may be null) for a file to write; empty when the user cancels.
std::string AskSaveFileName(DialogWindow* owner, const SaveFileRequest& request);

// While a responder is set, it answers instead of the user; returns the previous one.
using SaveFileResponder = std::function<std::string(const SaveFileRequest&)>;
SaveFileResponder SetSaveFileResponder(SaveFileResponder responder);

}  // namespace platform::dialog
