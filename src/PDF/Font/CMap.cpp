#include "PDF/Font/CMap.h"

#include <cstring>

#include "PDF/Font/CMapIdentity.h"
#include "PDF/Font/CMapStm.h"
#include "PDF/Font/SharedReadings.h"
#include "PDF/Resource.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Fnt {

namespace {

constexpr const char* kCMapNotFoundMessage =
    "Searching for 'quillo.res'. Use Quillo::SetResourcesPath()\nto set the correct resource "
    "path.";

std::unique_ptr<CMap> CreateBuiltIn(const SDF::Obj& name) {
    std::unique_ptr<CMap> cmap;
    try {
        cmap = Resource::GetCMap(name);
    } catch (const Common::Exception&) {
        throw CMap::CMapNotFoundExc("cmap.get()", __LINE__, __FILE__, "plx::PDF::Fnt::CMap::Create",
                                    kCMapNotFoundMessage, 0);
    }
    return cmap;
}

// The CMap of the CMap stream `obj`, or null when it does not parse.
std::unique_ptr<CMapStm> ReadStream(const SDF::Obj& obj) {
    try {
        return std::make_unique<CMapStm>(obj);
    } catch (const Common::Exception&) {
        // A damaged CMap stream is no CMap; the font reads its codes without it.
        return nullptr;
    }
}

} // namespace

const char* CMap::CMapNotFoundExc::GetTypeName() const {
    return "CMapNotFoundExc";
}

CMap::~CMap() = default;

std::unique_ptr<CMap> CMap::Create(const SDF::Obj& obj) {
    const SDF::Obj* value = obj.Resolve();
    if (!value) return nullptr;
    if (value->IsName()) {
        const char* name = value->GetName();
        if (std::strcmp(name, "Identity-H") == 0) return std::make_unique<CMapIdentity>(true);
        if (std::strcmp(name, "Identity-V") == 0) return std::make_unique<CMapIdentity>(false);
        return CreateBuiltIn(*value);
    }
    if (!value->IsStream()) return nullptr;
    // A parent is read within the CMap that names it, where a chain that comes back to that
    // CMap gives no parent: read from elsewhere, the same stream may have one.
    if (CMapStm::IsReading()) return ReadStream(obj);
    const std::shared_ptr<const CMapStm> read =
        SharedReadings::Get<CMapStm>(obj, SharedReadings::e_cmap, [&] {
            std::unique_ptr<CMapStm> cmap = ReadStream(obj);
            return cmap ? std::make_shared<const CMapStm>(*cmap, *value) : nullptr;
        });
    return read ? std::make_unique<CMapStm>(*read, obj) : nullptr;
}

std::unique_ptr<CMap> CMap::CreateFromName(const char* name) {
    const SDF::Name obj(name);
    return Create(obj);
}

} // namespace plx::PDF::Fnt
