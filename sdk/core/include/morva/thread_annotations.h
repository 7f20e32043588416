#pragma once
// Clang thread-safety annotations: which lock guards what, checked by -Wthread-safety. Other compilers see
// nothing.

#if defined(__clang__)
#define MORVA_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define MORVA_THREAD_ANNOTATION(x)
#endif

// A type that is a lock (a mutex, or a role several mutexes play).
#define MORVA_CAPABILITY(name) MORVA_THREAD_ANNOTATION(capability(name))
// An RAII type that holds a lock for its lifetime.
#define MORVA_SCOPED_CAPABILITY MORVA_THREAD_ANNOTATION(scoped_lockable)
// A member read and written only while the lock is held.
#define MORVA_GUARDED_BY(x) MORVA_THREAD_ANNOTATION(guarded_by(x))
// A pointer member whose target is guarded by the lock.
#define MORVA_PT_GUARDED_BY(x) MORVA_THREAD_ANNOTATION(pt_guarded_by(x))
// The caller holds the lock (exclusively, or at least shared).
#define MORVA_REQUIRES(...) MORVA_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define MORVA_REQUIRES_SHARED(...) MORVA_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
// The function takes (gives back) the lock.
#define MORVA_ACQUIRE(...) MORVA_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define MORVA_ACQUIRE_SHARED(...) MORVA_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
#define MORVA_RELEASE(...) MORVA_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define MORVA_RELEASE_SHARED(...) MORVA_THREAD_ANNOTATION(release_shared_capability(__VA_ARGS__))
#define MORVA_RELEASE_GENERIC(...) MORVA_THREAD_ANNOTATION(release_generic_capability(__VA_ARGS__))
#define MORVA_TRY_ACQUIRE(...) MORVA_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define MORVA_TRY_ACQUIRE_SHARED(...) MORVA_THREAD_ANNOTATION(try_acquire_shared_capability(__VA_ARGS__))
// The caller must not hold the lock (the function takes it).
#define MORVA_EXCLUDES(...) MORVA_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// The function returns a reference to the lock.
#define MORVA_RETURN_CAPABILITY(x) MORVA_THREAD_ANNOTATION(lock_returned(x))
// Tells the analysis the lock is held here (checked at run time where that is possible).
#define MORVA_ASSERT_CAPABILITY(x) MORVA_THREAD_ANNOTATION(assert_capability(x))
// Leaves a function unchecked: for code the analysis cannot follow; say why beside it.
#define MORVA_NO_THREAD_SAFETY_ANALYSIS MORVA_THREAD_ANNOTATION(no_thread_safety_analysis)
