#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ByteArray.h"
#include "Roles.h"
#include "ServeSettings.h"

// What a connected client was granted.
struct ClientGrant {
    ServeRole role = ServeRole::Read;
    ServePriority priority = ServePriority::Normal;
    // A certificate's role (the TLS front): its name and the rules that judge it instead of `role`.
    std::string roleName{};
    std::shared_ptr<const TRoles> roles{};
};

// Who may do what: the client list decides by the longest matching network; loopback is service
// unless listed; any other unlisted address is refused.
class TAccessPolicy {
public:
    explicit TAccessPolicy(std::vector<ClientRule> rules);
    // The grant of a client at `address`; none for one refused at connect.
    std::optional<ClientGrant> Admit(const IpNetwork& address) const;
    // Whether `role` may send `pdu`; false with the reason (English, for the audit) otherwise.
    static bool Permits(ServeRole role, const ByteArray& pdu, std::string& reason);

private:
    std::vector<ClientRule> rules;
};
