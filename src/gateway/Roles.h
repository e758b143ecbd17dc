#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Who may do what on the gateway: the built-in roles read, operate and service, roles the
// configuration names with their own rules, and certificate role names mapped onto either.
// Decides on one request PDU at a time; standard library only.
class TRoles {
public:
    // An inclusive range of numbers (function codes, units or controller addresses).
    struct Range {
        uint32_t first = 0;
        uint32_t last = 0;
    };

    // The three built-in roles, no configured roles or maps, a certificate without a role refused.
    TRoles();

    // `role = NAME functions=1-4,43 units=1-247 addresses=0-999`: a role of its own, or narrower
    // rules for a built-in one (a request must then pass both). False with one German line.
    bool AddRole(const std::string& line, std::string& fault);
    // `role-map = CERTNAME ROLE`: a certificate naming CERTNAME gets ROLE. False with one German line.
    bool AddRoleMap(const std::string& line, std::string& fault);
    // `tls-no-role = refuse|ROLE`: what a certificate without a role gets. False with one German line.
    bool SetNoRole(const std::string& value, std::string& fault);
    // Role maps and tls-no-role may name roles defined later in a file: checks them all at the end.
    bool CheckNames(std::vector<std::string>& faults) const;

    // The role a certificate's role text (empty: none) grants; false with the reason (English, for the audit) when
    // refused.
    bool RoleOfCertificate(const std::string& certificateRole, std::string& role, std::string& reason) const;
    // Whether `role` may send the request PDU (function code first) to `unit`; false with the
    // reason (English, for the audit) when not: the gateway then answers exception 01 and sends nothing on the bus.
    bool Allows(const std::string& role, uint8_t unit, const uint8_t* pdu, size_t size, std::string& reason) const;

    bool IsKnown(const std::string& role) const;

private:
    struct Rule {
        std::vector<Range> functions;
        std::vector<Range> units;
        std::vector<Range> addresses;
    };
    std::map<std::string, Rule> configured;
    std::map<std::string, std::string> maps;
    std::string noRole; // empty: refused
};
