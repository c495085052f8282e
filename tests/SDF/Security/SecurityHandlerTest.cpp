/*
 * Tests the retry loop of GetPermission, the passwords a DefaultSecurityHandler can offer, and the
 * lookup of handlers by name. CountingHandler refuses each authorization, so the loop ends when
 * its offers or the retries run out. The manager is shared state, so its test calls Terminate
 * before relying on the built-in registration.
 */
#include "SDF/Security/SecurityHandler.h"

#include <gtest/gtest.h>

#include <memory>

#include "SDF/Security/DefaultSecurityHandler.h"
#include "SDF/Security/SecurityManager.h"
#include "Support/Raises.h"

namespace plx::SDF {
namespace {

// Counts the calls of the permission loop; offers `offers` more data before giving up.
class CountingHandler : public DefaultSecurityHandler {
public:
    explicit CountingHandler(int offers)
        : DefaultSecurityHandler(40, 1, "Standard"), m_offers(offers) {}
    bool Authorize(int32_t) override {
        ++authorizations;
        return false;
    }
    // The count drops on each call, so an offer of 1 answers true once and false from then on.
    bool RequestAuthorizationData(int32_t) override { return m_offers-- > 0; }
    void OnAuthorizeFailed() override { ++failures; }
    int authorizations = 0;
    int failures = 0;

private:
    int m_offers;
};

TEST(SecurityHandlerTest, GetPermissionRetriesAtMostThreeTimes) {
    struct Case {
        int offers, authorizations, failures;
    };
    // With no offer the first refusal ends the loop and no failure is reported. One offer buys a
    // second attempt, whose refusal is reported. With 100 offers the limit decides: the first
    // attempt and three retries make 4 authorizations and 3 failures.
    for (const Case c : {Case{0, 1, 0}, Case{1, 2, 1}, Case{100, 4, 3}}) {
        SCOPED_TRACE(c.offers);
        CountingHandler h(c.offers);
        EXPECT_FALSE(h.GetPermission(SecurityHandler::e_doc_open));
        EXPECT_EQ(h.authorizations, c.authorizations);
        EXPECT_EQ(h.failures, c.failures);
    }
}

TEST(SecurityHandlerTest, DefaultHandlerWithoutPasswordsHasNothingToOffer) {
    DefaultSecurityHandler h(40, 1, "Standard");
    EXPECT_FALSE(h.RequestAuthorizationData(SecurityHandler::e_doc_open));
    // Without a filter name the constructor makes a placeholder, which does have a password to
    // offer, 10 bytes long.
    DefaultSecurityHandler placeholder(40, 1);
    EXPECT_TRUE(placeholder.RequestAuthorizationData(SecurityHandler::e_doc_open));
    EXPECT_EQ(placeholder.GetUserPassword().size(), 10u);
    DefaultSecurityHandler text(UString("pw"), 40, 1);
    EXPECT_TRUE(text.RequestAuthorizationData(SecurityHandler::e_doc_open));
    EXPECT_EQ(text.GetOwnerPassword(), (std::vector<uint8_t>{'p', 'w'}));
}

// The factory returns a new object that the caller must delete; its filter name "Other" tells it
// apart from the standard handler.
SecurityHandler* MakeOther(const char*, int32_t bits, int32_t version) {
    return new DefaultSecurityHandler(bits, version, "Other");
}

TEST(SecurityManagerTest, MakesRegisteredHandlersAndRaisesForUnknownNames) {
    SecurityManager::Terminate();
    std::unique_ptr<SecurityHandler> h(
        SecurityManager::Instance().GetSecurityHandler("Standard", 128, 2));
    ASSERT_TRUE(dynamic_cast<DefaultSecurityHandler*>(h.get()));
    EXPECT_STREQ(h->GetFilterName(), "Standard");
    // The length is asked for in bits and reported in bytes: 128 / 8 = 16.
    EXPECT_EQ(h->GetKeyLength(), 16);
    EXPECT_EQ(h->GetEncryptionAlgorithmID(), 2);

    EXPECT_RAISES(SecurityManager::Instance().GetSecurityHandler("Nope", 40, 1), "false",
                  "Requested security handler was not found.");
    // A later registration under the same name replaces the earlier one.
    SecurityManager::Instance().Register("Standard", "Other", &MakeOther);
    h.reset(SecurityManager::Instance().GetSecurityHandler("Standard", 40, 1));
    EXPECT_STREQ(h->GetFilterName(), "Other");
    // Shut-down drops the registry; the next use makes it afresh.
    SecurityManager::Terminate();
    h.reset(SecurityManager::Instance().GetSecurityHandler("Standard", 40, 1));
    EXPECT_STREQ(h->GetFilterName(), "Standard");
}

} // namespace
} // namespace plx::SDF
