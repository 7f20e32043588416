#pragma once
// The tree folder a marker keeps open: found or made by id under the folder of its kind, and shared by the
// marker's copies, each of which holds its own reference.

#include <vexo/result_codes.h>

namespace VEXO {
class CServerResource;
}  // namespace VEXO

// Closes own and binds it to the child named by id in decimal under *kindNode. An existing child is opened
// and *kindNode becomes null; a missing one is made (kind 6, attributes 0x80044000), added and opened, and
// *kindNode becomes it, telling the caller to add its leaves. Without a kind folder nothing happens. Answers
// the failure of adding a new child (own and *kindNode are then null).
VEXO::RESULT BindMarkerNode(VEXO::CServerResource** kindNode, unsigned id, VEXO::CServerResource*& own);

// Makes own the node other holds: closes own's reference and opens one on other (nothing when they are the
// same), so each copy closes only what it opened.
void ShareMarkerNode(VEXO::CServerResource*& own, VEXO::CServerResource* other);
