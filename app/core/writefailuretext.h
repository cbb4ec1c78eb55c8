#pragma once

#include <QString>

// Why the system refused a file write, as the short Russian phrase the operator is shown.
namespace WriteFailureText
{

// The phrase for a system error number of a failed write, open or rename (no space left, disk
// quota exceeded, read-only file system, input/output error, file too large, no permission, no
// such folder…);
// empty for 0.
QString systemReason(int error);

// What the file system holding `folder` says against a write, judged from the file system
// itself: read-only, or no free space left; empty when neither holds.
QString fileSystemReason(const QString& folder);

} // namespace WriteFailureText
