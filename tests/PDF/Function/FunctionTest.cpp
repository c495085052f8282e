/*
 * Checks the function handle apart from the mathematics of the single function types: what it is
 * built from, what it refuses and how it is shared. A null source gives an empty handle that
 * raises on use, a name gives the identity function, and a dictionary goes through a factory that
 * checks its type and cardinalities. Functions made from document objects are kept in the
 * document's shared resource cache, so the later tests look at which implementation a handle gets
 * from there.
 */
#include "PDF/Function.h"

#include <gtest/gtest.h>

#include <string>

#include "PDF/Function/FunctionImpl.h"
#include "PDF/ObjectFixture.h"
#include "SDF/DocBase.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Null.h"
#include "SDF/SharedResource.h"
#include "SDF/SharedResourceCache.h"
#include "Support/Raises.h"

using plx::PDF::Function;
using plx::PDF::FunctionImpl;
using plx::test::ObjectFixture;
using namespace plx::SDF;

TEST(FunctionTest, EmptyHandlesComeFromNullAndRaiseOnUse) {
    Null null_obj;
    // A missing pointer and a PDF null object must behave like a default handle: building one is
    // fine and testing it gives false, but any call through it raises.
    for (Function f : {Function(), Function(nullptr), Function(&null_obj)}) {
        EXPECT_FALSE(f);
        double in = 0, out = 0;
        EXPECT_RAISES(f.GetType(), "mp_impl", "NULL Function");
        EXPECT_RAISES(f.GetInputCardinality(), "mp_impl", "NULL Function");
        EXPECT_RAISES(f.GetOutputCardinality(), "mp_impl", "NULL Function");
        EXPECT_RAISES(f.Eval(&in, &out), "mp_impl", "NULL Function");
    }
}

TEST(FunctionTest, IdentityNameInAnyCaseCopiesItsInput) {
    for (const char* text : {"Identity", "IDENTITY", "identity"}) {
        SCOPED_TRACE(text);
        Name name(text);
        Function f(&name);
        EXPECT_EQ(FunctionImpl::e_identity, f.GetType());
        EXPECT_EQ(1, f.GetInputCardinality());
        EXPECT_EQ(1, f.GetOutputCardinality());
        EXPECT_FALSE(f.GetImpl()->ClipsToRange());
        const double in = 7.5;
        double out = 0;
        f.Eval(&in, &out);
        EXPECT_EQ(7.5, out);
    }
    // Case is ignored but the whole name has to match, so neither a longer nor a shorter spelling
    // counts.
    for (const char* text : {"Linear", "Identityx", "Ident"}) {
        SCOPED_TRACE(text);
        Name name(text);
        EXPECT_RAISES(Function f(&name), "false", "Unknown function type.");
    }
}

TEST(FunctionTest, FactoryRefusesUnknownTypesAndBadCardinalities) {
    ObjectFixture fx;
    const int type1 = fx.Add("<< /FunctionType 1 /Domain [0 1] >>");
    const int type5 = fx.Add("<< /FunctionType 5.5 /Domain [0 1] >>");
    // This type number does not fit a 32-bit integer and must not turn into a supported type on
    // conversion.
    const int huge = fx.Add("<< /FunctionType 99999999999 /Domain [0 1] >>");
    const int no_type = fx.Add("<< /Domain [0 1] >>");
    std::string domain = "[";
    // 2050 numbers are 1025 pairs, one more than the limit of 1024 inputs or outputs.
    for (int i = 0; i < 2050; ++i) domain += " 0";
    const int many_inputs = fx.Add("<< /FunctionType 2 /N 1 /Domain " + domain + "] >>");
    const int many_outputs =
        fx.Add("<< /FunctionType 2 /N 1 /Domain [0 1] /Range " + domain + "] >>");
    // The failing constructions share one document, so the cache check at the end covers them all
    // at once.
    EXPECT_RAISES(Function f(fx.Get(type1)), "false", "Unknown function type.");
    EXPECT_RAISES(Function f(fx.Get(type5)), "false", "Unknown function type.");
    EXPECT_RAISES(Function f(fx.Get(huge)), "false", "Unknown function type.");
    EXPECT_RAISES(Function f(fx.Get(no_type)), "false",
                  "The dictionary does not contain required key: FunctionType");
    EXPECT_RAISES(Function f(fx.Get(many_inputs)), "m_input_sz>=0 && m_input_sz<=1024",
                  "Function has invalid number of inputs.");
    EXPECT_RAISES(Function f(fx.Get(many_outputs)), "m_output_sz>=0 && m_output_sz<=1024",
                  "Function has invalid number of outputs.");
    // Nothing half-built stays behind.
    EXPECT_EQ(0u, fx.Get(type1)->GetDocBase()->GetSharedResourceCache()->Size());
}

namespace {

// A shared resource that is tied to a document object but is not a function; it stands in the
// cache where a function would be looked up.
class NotAFunction : public SharedResource {
public:
    explicit NotAFunction(Obj* obj) : mp_obj(obj) {}
    Obj* GetSDFObj() const override { return mp_obj; }

private:
    Obj* mp_obj;
};

} // namespace

TEST(FunctionTest, CachedResourceOfAnotherKindIsNeverCalled) {
    ObjectFixture fx;
    const int num = fx.Add("/Identity");
    SharedResourcePtr other;
    // The entry has to be in the cache before the handle is made. The constructor then finds it
    // under the same object and must check its kind instead of using it as a function.
    ASSERT_TRUE(SharedResourceCache::Insert(other, new NotAFunction(fx.Get(num))));
    EXPECT_RAISES(Function f(fx.Get(num)), "kind_ok", "Corrupt Function");
}

TEST(FunctionTest, HandlesOfOneDocumentObjectShareOneFunction) {
    ObjectFixture fx;
    const int num = fx.Add("/Identity");
    Function a(fx.Get(num));
    // Building from the resolved object must find the same cache entry as building from what Get
    // returns; otherwise the function would exist twice. The copy c shares the implementation as
    // well.
    Function b(fx.Get(num)->Resolve());
    Function c = a;
    EXPECT_EQ(a.GetImpl(), b.GetImpl());
    EXPECT_EQ(a.GetImpl(), c.GetImpl());
    EXPECT_EQ(fx.Get(num)->Resolve(), a.GetImpl()->GetSDFObj()->Resolve());
}
