// The administration script's sign-in: sessions, the slowing down of wrong passwords and
// signing out.
#pragma once

#include "admin/admin_writer.h"

namespace trolvane::admin {

// GuardLock … Sign_out: CheckOwner, which every action calls first, and what it uses; the
// sign-out button and action.
void writeOwnerGuard(const ScriptWriter& w);

}  // namespace trolvane::admin
