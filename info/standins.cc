// Temporary definitions of operations that one unit calls while the unit
// that owns them is still being built. Each is weak, so the owner's real
// definition takes its place at link time; the owner deletes it here.
