#pragma once
// An Archivable object writes itself into a keyed archive by keys and reads itself back. A class
// is made again by the name it registers under: decoding creates a blank object through the
// registry (never through the class's ordinary constructor with its defaults) and calls decode(),
// so a key missing from the archive leaves the member at its zero value.
//
//   class SCBOverlayItem : public core::Archivable {
//   public:
//       std::string archiveClassName() const override { return "SCBOverlayItem"; }
//       void encode(core::KeyedArchiver& archiver) const override { ... }
//       void decode(core::KeyedUnarchiver& unarchiver) override { ... }
//   };
//   core::ArchiveRegistry::registerClass<SCBOverlayItem>("SCBOverlayItem",
//       [] { return std::make_shared<SCBOverlayItem>(SCBOverlayItem::BlankForDecoding{}); });
//
// Registration is explicit (each module has a registerArchiveClasses() function called at start-up
// and by its tests): constructors of statics in a static library are dropped by the linker when
// nothing else refers to their file.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class KeyedArchiver;
class KeyedUnarchiver;

class Archivable : public std::enable_shared_from_this<Archivable> {
public:
    virtual ~Archivable() = default;

    // The name written as "$classname" and looked up in the registry on decoding.
    virtual std::string archiveClassName() const = 0;
    // "$classes": the class and its ancestors, most derived first. By default the class name
    // followed by "NSObject", the root of every archived class hierarchy.
    virtual std::vector<std::string> archiveClassChain() const;

    virtual void encode(KeyedArchiver& archiver) const = 0;
    virtual void decode(KeyedUnarchiver& unarchiver) = 0;
};

using ArchivablePtr = std::shared_ptr<Archivable>;
using ConstArchivablePtr = std::shared_ptr<const Archivable>;

class ArchiveRegistry {
public:
    using Factory = std::function<ArchivablePtr()>;

    // Registers (or replaces) the factory that makes a blank object for decoding. Thread-safe.
    static void registerClass(std::string name, Factory factory);
    // The common case: a class whose default constructor leaves every archived member zero.
    template <class T> static void registerClass(std::string name) {
        registerClass(std::move(name), [] { return std::make_shared<T>(); });
    }

    static bool isRegistered(std::string_view name);
    // A blank object of the class, or nullptr for a name nobody registered.
    static ArchivablePtr make(std::string_view name);
};

} // namespace core
