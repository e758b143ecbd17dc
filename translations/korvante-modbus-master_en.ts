<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>Catalog</name>
    <message>
        <location filename="../src/catalog/Catalog.cpp" line="+36"/>
        <source>Aktive Software:</source>
        <translation>Active software:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>KORVANTE Identifikation:</source>
        <translation>KORVANTE identification:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Produkttyp:</source>
        <translation>Product type:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Software-Version:</source>
        <translation>Software version:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Seriennummer:</source>
        <translation>Serial number:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Fehlerzustand:</source>
        <translation>Fault state:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Status Ladestecker:</source>
        <translation>Charging plug status:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Status letzter Ladevorgang:</source>
        <translation>Last charging session:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Status Ladevorgang:</source>
        <translation>Charging session status:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ladetyp:</source>
        <translation>Charging type:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Schaltunit Temperatur [°C]:</source>
        <translation>Switch unit temperature [°C]:</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>uC Temperatur [°C]:</source>
        <translation>uC temperature [°C]:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Schaltunit Status:</source>
        <translation>Switch unit status:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Externer Taster gedrückt:</source>
        <translation>External button pressed:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMART-Eingang Status:</source>
        <translation>SMART input status:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMART-Eingang Strom [mA]:</source>
        <translation>SMART input current [mA]:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Gültiger Ladestrom [mA]:</source>
        <translation>Valid charging current [mA]:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>TintPad-Lock Status:</source>
        <translation>TintPad lock status:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Temperatur-Strom-Limit [A]:</source>
        <translation>Temperature current limit [A]:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Strom Profil 1 (Standard) [A]:</source>
        <translation>Current profile 1 (default) [A]:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Strom Profil 2 [A]:</source>
        <translation>Current profile 2 [A]:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Strom Profil 3 [A]:</source>
        <translation>Current profile 3 [A]:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Strom Profil 4 [A]:</source>
        <translation>Current profile 4 [A]:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Strom Profil 5 [A]:</source>
        <translation>Current profile 5 [A]:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktives Ladeprofil:</source>
        <translation>Active charging profile:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Fehler-Einstellung:</source>
        <translation>Fault setting:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>RGBW-Beleuchtung:</source>
        <translation>RGBW lighting:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>RGBW-Helligkeit:</source>
        <translation>RGBW brightness:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>RGBW-LED 1:</source>
        <translation>RGBW LED 1:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RGBW-LED 2:</source>
        <translation>RGBW LED 2:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RGBW-LED 3:</source>
        <translation>RGBW LED 3:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RGBW-LED 4:</source>
        <translation>RGBW LED 4:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Externer Taster:</source>
        <translation>External button:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Vereinfachter Pilot:</source>
        <translation>Simplified pilot:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Low Power Standby:</source>
        <translation>Low power standby:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMART-Eingang:</source>
        <translation>SMART input:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Modbus Ladestrom [mA]:</source>
        <translation>Modbus charging current [mA]:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Backup Ladestrom [mA]:</source>
        <translation>Backup charging current [mA]:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Backup Ladestrom Einstellung:</source>
        <translation>Backup charging current setting:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Hardware-Strombegrenzung:</source>
        <translation>Hardware current limit:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Externe LED:</source>
        <translation>External LED:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>TintLock Auto-Unlock:</source>
        <translation>TintLock auto unlock:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>RS485 Baud:</source>
        <translation>RS485 baud:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RS485 Parität / Stop:</source>
        <translation>RS485 parity / stop:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Modbus Adresse:</source>
        <translation>Modbus address:</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Phasenwechsel Wake-Sequenz:</source>
        <translation>Phase change wake sequence:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Phasenumschaltung Modul:</source>
        <translation>Phase switching module:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Status Phasenumschaltung:</source>
        <translation>Phase switching status:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Hardware-Revision:</source>
        <translation>Hardware revision:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Wake-Sequenz Trigger:</source>
        <translation>Wake sequence trigger:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Wake-Sequenz Dauer:</source>
        <translation>Wake sequence duration:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Strom Profil 1 (Standard) Phasen:</source>
        <translation>Current profile 1 (default) phases:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Strom Profil 2 Phasen:</source>
        <translation>Current profile 2 phases:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Strom Profil 3 Phasen:</source>
        <translation>Current profile 3 phases:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Strom Profil 4 Phasen:</source>
        <translation>Current profile 4 phases:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Strom Profil 5 Phasen:</source>
        <translation>Current profile 5 phases:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Modbus Ladestrom Phasen:</source>
        <translation>Modbus charging current phases:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Backup Ladestrom Phasen:</source>
        <translation>Backup charging current phases:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Brand Ladestrom:</source>
        <translation>Brand charging current:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Brand Name:</source>
        <translation>Brand name:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Potentiometer-Ladestrom [mA]:</source>
        <translation>Potentiometer current [mA]:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Potentiometer Kali Status:</source>
        <translation>Potentiometer calibration:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Potentiometer Status:</source>
        <translation>Potentiometer status:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PP-Widerstand Ladestrom [mA]:</source>
        <translation>PP resistor charging current [mA]:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PP-Widerstand Status:</source>
        <translation>PP resistor status:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PP-Widerstand Bypass:</source>
        <translation>PP resistor bypass:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Diffsensor Bypass:</source>
        <translation>RCD sensor bypass:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Schaltungs Status:</source>
        <translation>Switching status:</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Bootloader Status:</source>
        <translation>Bootloader status:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Firmware Status:</source>
        <translation>Firmware status:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Bootloader-Block:</source>
        <translation>Bootloader block:</translation>
    </message>
</context>
<context>
    <name>EConvertError</name>
    <message>
        <location filename="../src/core/Convert.cpp" line="+8"/>
        <source>&apos;%1&apos; ist kein gültiger ganzzahliger Wert.</source>
        <translation>&apos;%1&apos; is not a valid integer value.</translation>
    </message>
</context>
<context>
    <name>EFileError</name>
    <message>
        <location filename="../src/control/Update.cpp" line="+9"/>
        <source>Datei &quot;%1&quot; kann nicht geöffnet werden.</source>
        <translation>File &quot;%1&quot; cannot be opened.</translation>
    </message>
</context>
<context>
    <name>Kmm</name>
    <message>
        <location filename="../src/cli/LinkOptions.cpp" line="+46"/>
        <source> oder </source>
        <translation> or </translation>
    </message>
    <message>
        <location line="+58"/>
        <source>Ungültige Pause &quot;%1&quot; (0 bis %2 ms).</source>
        <translation>Invalid pause &quot;%1&quot; (0 to %2 ms).</translation>
    </message>
    <message>
        <location line="+131"/>
        <source>Im Takt des Fensters arbeiten (10 ms, Antwort nach drei ruhigen Takten), für eine Ladesteuerung, die die Pausen braucht. Ohne: jede Antwort gilt, sobald sie vollständig ist.</source>
        <translation>Work at the window&apos;s pace (10 ms ticks, answer after three quiet ticks), for a charging controller that needs the pauses. Without: each answer counts as soon as it is complete.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Wartezeit auf eine Antwort in ms (Vorgabe: wie im Fenster, 1500 für Blöcke, 2000 für Schreibbefehle, 1000 für die Identität).</source>
        <translation>Answer time-out in ms (default: as in the window, 1500 for blocks, 2000 for write commands, 1000 for the identity).</translation>
    </message>
    <message>
        <location filename="../src/cli/CommandTable.cpp" line="+23"/>
        <source>Listet die Schnittstellen, die auch das Fenster anbietet.</source>
        <translation>Lists the ports the window offers too.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Sucht Ladesteuerungen an den Adressen 2 bis 99.</source>
        <translation>Searches for charging controllers at addresses 2 to 99.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Liest Identität, Status und Einstellungen.</source>
        <translation>Reads identity, status and settings.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ändert einzelne Einstellungen und liest sie zurück.</source>
        <translation>Changes single settings and reads them back.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>SCHLUESSEL=WERT...</source>
        <translation>KEY=VALUE...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Sichert die Einstellungen in eine Datei.</source>
        <translation>Saves the settings to a file.</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+3"/>
        <location line="+4"/>
        <location filename="../src/cli/LinkOptions.cpp" line="-20"/>
        <location line="+1"/>
        <location line="+1"/>
        <location line="+4"/>
        <location filename="../src/cli/ListenCommand.cpp" line="+64"/>
        <location line="+2"/>
        <location filename="../src/cli/ServeCommand.cpp" line="+30"/>
        <location line="+24"/>
        <location line="+20"/>
        <location line="+1"/>
        <location line="+2"/>
        <location line="+3"/>
        <location filename="../src/cli/SetCommand.cpp" line="+71"/>
        <location filename="../src/cli/WatchCommand.cpp" line="+27"/>
        <source>DATEI</source>
        <translation>FILE</translation>
    </message>
    <message>
        <location line="-5"/>
        <source>Lädt Einstellungen aus einer Datei in die Ladesteuerung.</source>
        <translation>Loads settings from a file into the charging controller.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Setzt den Fehler der Ladesteuerung zurück.</source>
        <translation>Resets the charging controller&apos;s fault.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Spielt eine Firmware ein.</source>
        <translation>Installs a firmware.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Liest den Status fortlaufend und schreibt eine Zeile je Durchlauf.</source>
        <translation>Reads the status continuously and writes one line per cycle.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>[SCHLUESSEL...]</source>
        <translation>[KEY...]</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Hört einem Bus mit eigenem Master zu, ohne ein Byte zu senden.</source>
        <translation>Listens to a bus with its own master without sending a byte.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Teilt einen Bus als Gateway unter Modbus-TCP-Clients (Rollen, Prioritäten).</source>
        <translation>Shares one bus as a gateway among Modbus TCP clients (roles, priorities).</translation>
    </message>
    <message>
        <location filename="../src/cli/Kmm.cpp" line="+65"/>
        <source>Sprache: --lang en oder KMM_LANG=en für Englisch (Vorgabe Deutsch).
</source>
        <translation>Language: --lang de or KMM_LANG=de for German (default German).
</translation>
    </message>
    <message>
        <location filename="../src/cli/LinkOptions.cpp" line="-134"/>
        <location line="+5"/>
        <source>Ungültige Wartezeit &quot;%1&quot; (1 bis %2 ms).</source>
        <translation>Invalid time-out &quot;%1&quot; (1 to %2 ms).</translation>
    </message>
    <message>
        <location filename="../src/cli/Kmm.cpp" line="+12"/>
        <source>Die englischen Texte fehlen, die Ausgabe bleibt deutsch.</source>
        <translation>The English texts are missing, the output stays German.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Kein Befehl angegeben (&quot;kmm --help&quot; zeigt die Befehle).</source>
        <translation>No command given (&quot;kmm --help&quot; shows the commands).</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Unbekannter Befehl &quot;%1&quot; (&quot;kmm --help&quot; zeigt die Befehle).</source>
        <translation>Unknown command &quot;%1&quot; (&quot;kmm --help&quot; shows the commands).</translation>
    </message>
    <message>
        <location filename="../src/cli/CommandTable.cpp" line="+24"/>
        <source>Sprache der Meldungen und Ausgaben: de oder en (Vorgabe de, sonst aus KMM_LANG).</source>
        <translation>Language of messages and output: de or en (default de, else from KMM_LANG).</translation>
    </message>
    <message>
        <location filename="../src/cli/LinkOptions.cpp" line="+105"/>
        <source>Modbus TCP zu HOST, Port 8899 wenn nicht angegeben.</source>
        <translation>Modbus TCP to HOST, port 8899 if not given.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Serielle Schnittstelle (USB-Seriennummer oder Pfad).</source>
        <translation>Serial port (USB serial number or path).</translation>
    </message>
    <message>
        <location line="+0"/>
        <location filename="../src/cli/ServeCommand.cpp" line="-48"/>
        <source>SCHNITTSTELLE</source>
        <translation>PORT</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Baudrate: %1 (wie das Fenster: %2).</source>
        <translation>Baud rate: %1 (as the window: %2).</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Format: %1.</source>
        <translation>Format: %1.</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Slave-Adresse der Ladesteuerung (Vorgabe 2).</source>
        <translation>Slave address of the charging controller (default 2).</translation>
    </message>
    <message>
        <location filename="../src/cli/ReadCommand.cpp" line="+51"/>
        <source>Ausgabe als CSV.</source>
        <translation>Output as CSV.</translation>
    </message>
    <message>
        <location filename="../src/cli/UpdateCommand.cpp" line="+51"/>
        <source>Fehlgeschlagene Schritte bis zu N-mal insgesamt wiederholen (Vorgabe 0, höchstens %1).</source>
        <translation>Retry failed steps up to N times in total (default 0, at most %1).</translation>
    </message>
    <message>
        <location filename="../src/cli/WatchCommand.cpp" line="-5"/>
        <source>Sekunden zwischen zwei Durchläufen (Vorgabe: so schnell die Abfrage läuft).</source>
        <translation>Seconds between two cycles (default: as fast as the polling runs).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nach N Sekunden enden (Vorgabe: bis SIGINT oder SIGTERM).</source>
        <translation>End after N seconds (default: until SIGINT or SIGTERM).</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ausgabe als CSV (wie eine Aufzeichnung).</source>
        <translation>Output as CSV (like a recording).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ausgabe als JSON-Zeilen, Ereignisse inbegriffen.</source>
        <translation>Output as JSON lines, events included.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>In DATEI statt auf die Standardausgabe schreiben.</source>
        <translation>Write to FILE instead of standard output.</translation>
    </message>
    <message>
        <location filename="../src/cli/RestoreCommand.cpp" line="+19"/>
        <location filename="../src/cli/SetCommand.cpp" line="-4"/>
        <source>Nur die Unterschiede zeigen, nichts schreiben.</source>
        <translation>Only show the differences, write nothing.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auch Adresse, Baudrate und Parität laden.</source>
        <translation>Also load address, baud rate and parity.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auch bei anderem Produkttyp oder anderer Variante laden.</source>
        <translation>Load even for another product type or variant.</translation>
    </message>
    <message>
        <location filename="../src/cli/Kmm.cpp" line="-30"/>
        <source>
&quot;kmm BEFEHL --help&quot; zeigt die Optionen eines Befehls.
Ende: 0 erledigt, 1 Verbindungs- oder Gerätefehler, 2 Aufruf- oder Dateifehler, 3 Rücklesen weicht ab, 4 geschrieben, aber nicht in die Aufzeichnung (--record).
</source>
        <translation>
&quot;kmm COMMAND --help&quot; shows the options of a command.
Exit: 0 done, 1 connection or device error, 2 usage or file error, 3 read-back differs, 4 written, but not into the recording (--record).
</translation>
    </message>
    <message>
        <location filename="../src/cli/CommandTable.cpp" line="+6"/>
        <source>Ergebnis als JSON-Objekt (Schema kmm/1) in der letzten Zeile der Ausgabe.</source>
        <translation>Result as a JSON object (schema kmm/1) on the last line of the output.</translation>
    </message>
    <message>
        <location filename="../src/cli/Kmm.cpp" line="-5"/>
        <source>Aufruf: kmm [--tcp HOST[:PORT] | --tls HOST[:PORT] | --rtu-tcp HOST:PORT | --port SCHNITTSTELLE] [--unit N] BEFEHL ...

Befehle:
</source>
        <translation>Usage: kmm [--tcp HOST[:PORT] | --tls HOST[:PORT] | --rtu-tcp HOST:PORT | --port PORT] [--unit N] COMMAND ...

Commands:
</translation>
    </message>
    <message>
        <location line="+64"/>
        <source>Die Option &quot;%1%2&quot; ist mehrfach angegeben; sie darf nur einmal stehen.</source>
        <translation>The option &quot;%1%2&quot; is given more than once; it may appear only once.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Aufruf:</source>
        <translation>Usage:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Optionen:</source>
        <translation>Options:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Argumente:</source>
        <translation>Arguments:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>[Optionen]</source>
        <translation>[options]</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zeigt diese Hilfe.</source>
        <translation>Displays this help.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zeigt diese Hilfe mit den Optionen von Qt.</source>
        <translation>Displays this help with the options of Qt.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zeigt die Version.</source>
        <translation>Displays the version.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Falsche Anzahl Argumente für &quot;%1&quot; (&quot;kmm %1 --help&quot;).</source>
        <translation>Wrong number of arguments for &quot;%1&quot; (&quot;kmm %1 --help&quot;).</translation>
    </message>
    <message>
        <location filename="../src/cli/LinkOptions.cpp" line="-108"/>
        <source>Ungültiger Port in &quot;%1&quot;.</source>
        <translation>Invalid port in &quot;%1&quot;.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Bitte den Port angeben: --%1 HOST:PORT.</source>
        <translation>Please give the port: --%1 HOST:PORT.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Kein Host angegeben.</source>
        <translation>No host given.</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Passphrase für %1: </source>
        <translation>Passphrase for %1: </translation>
    </message>
    <message>
        <location line="+23"/>
        <source>--%1 gilt nur mit --tls.</source>
        <translation>--%1 applies only with --tls.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>--tls braucht --tls-ca DATEI, die CA des Servers.</source>
        <translation>--tls needs --tls-ca FILE, the server&apos;s CA.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>--tls-cert und --tls-key gehören zusammen: bitte beide angeben.</source>
        <translation>--tls-cert and --tls-key go together: please give both.</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Modbus RTU über TCP zu einem Geräteserver (RS485-Ethernet-Umsetzer im transparenten Modus).</source>
        <translation>Modbus RTU over TCP to a device server (RS485-to-Ethernet converter in transparent mode).</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Modbus/TCP Security (TLS) zu HOST, Port 802 wenn nicht angegeben.</source>
        <translation>Modbus/TCP Security (TLS) to HOST, port 802 if not given.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Mit --tls: die CA, von der das Zertifikat des Servers stammen muss (PEM).</source>
        <translation>With --tls: the CA the server&apos;s certificate must come from (PEM).</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Mit --tls: das eigene Zertifikat (PEM), mit seiner Rolle.</source>
        <translation>With --tls: your own certificate (PEM), with its role.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mit --tls: der Schlüssel zum eigenen Zertifikat (PEM).</source>
        <translation>With --tls: the key of your own certificate (PEM).</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Mit --tls: die Passphrase des Schlüssels in der ersten Zeile dieser Datei (sonst wird sie am Terminal erfragt).</source>
        <translation>With --tls: the key&apos;s passphrase on the first line of this file (otherwise it is asked for on the terminal).</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Mit --tls: der Name, auf den das Zertifikat des Servers lauten muss (Vorgabe: HOST).</source>
        <translation>With --tls: the name the server&apos;s certificate must be issued to (default: HOST).</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Pause in ms zwischen dem Ende einer Abfrage und der nächsten (für Umsetzer und Ladesteuerungen, die sie brauchen; Vorgabe 0).</source>
        <translation>Pause in ms between the end of one request and the next (for converters and controllers that need it; default 0).</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Wartezeit auf eine stumme Adresse in ms (Vorgabe: 200 über RS485 und RTU über TCP, 1000 über Modbus TCP).</source>
        <translation>Time-out of a silent address in ms (default: 200 over RS485 and RTU over TCP, 1000 over Modbus TCP).</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Bitte genau eine Verbindung angeben: --tls HOST[:PORT] oder eine der anderen.</source>
        <translation>Please give exactly one link: --tls HOST[:PORT] or one of the others.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bitte genau eine Verbindung angeben: --tcp HOST[:PORT], --rtu-tcp HOST:PORT oder --port SCHNITTSTELLE.</source>
        <translation>Please give exactly one connection: --tcp HOST[:PORT], --rtu-tcp HOST:PORT or --port PORT.</translation>
    </message>
    <message>
        <location line="+29"/>
        <location filename="../src/cli/ListenCommand.cpp" line="+17"/>
        <source>Ungültige Baudrate &quot;%1&quot;.</source>
        <translation>Invalid baud rate &quot;%1&quot;.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Ungültiges Format &quot;%1&quot; (%2).</source>
        <translation>Invalid format &quot;%1&quot; (%2).</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Ungültige Slave-Adresse &quot;%1&quot; (1 bis 247).</source>
        <translation>Invalid slave address &quot;%1&quot; (1 to 247).</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Die Ladesteuerung ist im Bootloader; Einstellungen gibt es nur bei laufender Firmware.</source>
        <translation>The charging controller is in the bootloader; settings exist only while the firmware runs.</translation>
    </message>
    <message>
        <location filename="../src/cli/PortsCommand.cpp" line="+20"/>
        <source>Keine Schnittstelle gefunden.</source>
        <translation>No port found.</translation>
    </message>
    <message>
        <location filename="../src/cli/ScanCommand.cpp" line="+23"/>
        <source>Letzte Adresse, die der Scan fragt (2 bis 99, Vorgabe 99).</source>
        <translation>Last address the scan asks (2 to 99, default 99).</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Ungültige letzte Adresse &quot;%1&quot; (%2 bis %3).</source>
        <translation>Invalid last address &quot;%1&quot; (%2 to %3).</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Scanne...</source>
        <translation>Scanning...</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>%1 Antworten kamen nach ihrer Wartezeit (bis %2 ms nach der Anfrage): Gateway? Die Wartezeit wurde auf %3 ms erhöht und die Adressen erneut gefragt; --scan-timeout-ms %3 spart das.</source>
        <translation>%1 answers came after their wait (up to %2 ms after the request): a gateway? The wait was raised to %3 ms and the addresses asked again; --scan-timeout-ms %3 saves that.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Kein Gerät gefunden (Adressen %1 bis %2).</source>
        <translation>No device found (addresses %1 to %2).</translation>
    </message>
    <message>
        <location filename="../src/cli/SetCommand.cpp" line="-15"/>
        <source>&quot;%1&quot; ist keine Zuweisung SCHLUESSEL=WERT.</source>
        <translation>&quot;%1&quot; is not an assignment KEY=VALUE.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Unbekannte Einstellung &quot;%1&quot;.</source>
        <translation>Unknown setting &quot;%1&quot;.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Das Schreiben als Ereignis an die Verlaufsaufzeichnung DATEI anhängen (etwa die von &quot;kmm watch --csv --out&quot;); eine neue DATEI wird angelegt.</source>
        <translation>Append the write as an event to the trend recording FILE (such as the one of &quot;kmm watch --csv --out&quot;); a new FILE is created.</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Einstellung &quot;%1&quot; gibt es bei dieser Variante nicht.</source>
        <translation>Setting &quot;%1&quot; does not exist on this variant.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Ungültiger Wert &quot;%1&quot; für &quot;%2&quot;.</source>
        <translation>Invalid value &quot;%1&quot; for &quot;%2&quot;.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Einstellung &quot;%1&quot; lässt sich bei dieser Ladesteuerung nicht setzen.</source>
        <translation>Setting &quot;%1&quot; cannot be set on this charging controller.</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Aufzeichnung &quot;%1&quot; nicht geschrieben: %2. Die Ladesteuerung ist trotzdem beschrieben.</source>
        <translation>Recording &quot;%1&quot; not written: %2. The controller has been written all the same.</translation>
    </message>
    <message>
        <location filename="../src/cli/SettingsWriter.cpp" line="+68"/>
        <source>Keine Änderungen.</source>
        <translation>No changes.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Schreiben fehlgeschlagen: %1</source>
        <translation>Write failed: %1</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>RS485-Einstellungen speichern fehlgeschlagen: %1</source>
        <translation>Saving the RS485 settings failed: %1</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Einstellungen geschrieben und vom Gerät bestätigt.</source>
        <translation>Settings written and confirmed by the device.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Rücklesen an der neuen Adresse %1 fehlgeschlagen: %2</source>
        <translation>Read-back at the new address %1 failed: %2</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../src/cli/UpdateCommand.cpp" line="+103"/>
        <source>Rücklesen fehlgeschlagen: %1</source>
        <translation>Read-back failed: %1</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Rückgelesener Wert weicht ab: %1 soll %2 sein, ist %3.</source>
        <translation>Read-back value differs: %1 should be %2, is %3.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Die Ladesteuerung antwortet jetzt an Adresse %1 (--unit %1).</source>
        <translation>The charging controller now answers at address %1 (--unit %1).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Einstellungen geschrieben und bestätigt.</source>
        <translation>Settings written and confirmed.</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>zurückgelesen</source>
        <translation>read back</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>vom Gerät quittiert</source>
        <translation>acknowledged by the device</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Geschrieben und bestätigt (%1): %2.</source>
        <translation>Written and confirmed (%1): %2.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nicht geschrieben oder nicht bestätigt: %1.</source>
        <translation>Not written or not confirmed: %1.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Derselbe Befehl noch einmal schreibt nur, was noch fehlt.</source>
        <translation>The same command again writes only what is still missing.</translation>
    </message>
    <message>
        <location filename="../src/cli/BackupCommand.cpp" line="+28"/>
        <source>Einstellungen konnten nicht gelesen werden.</source>
        <translation>The settings could not be read.</translation>
    </message>
    <message>
        <location line="+3"/>
        <location filename="../src/cli/Watch.cpp" line="+97"/>
        <location line="+40"/>
        <source>Die Datei &quot;%1&quot; kann nicht geschrieben werden: %2</source>
        <translation>The file &quot;%1&quot; cannot be written: %2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 Einstellungen gesichert in %2.</source>
        <translation>%1 settings saved to %2.</translation>
    </message>
    <message>
        <location filename="../src/cli/RestoreCommand.cpp" line="+9"/>
        <source>Die Datei &quot;%1&quot; kann nicht gelesen werden: %2</source>
        <translation>The file &quot;%1&quot; cannot be read: %2</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Die Datei gehört zu einer Ladesteuerung der Variante &quot;%1&quot;, verbunden ist &quot;%2&quot; (--force lädt trotzdem).</source>
        <translation>The file belongs to a charging controller of variant &quot;%1&quot;, connected is &quot;%2&quot; (--force loads it anyway).</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Ungültiger Wert für &quot;%1&quot; bei dieser Ladesteuerung.</source>
        <translation>Invalid value for &quot;%1&quot; on this charging controller.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Keine Ladesteuerung gelesen.</source>
        <translation>No charging controller read.</translation>
    </message>
    <message>
        <location line="+6"/>
        <location filename="../src/cli/SetCommand.cpp" line="-20"/>
        <source>Keine Unterschiede, nichts geschrieben.</source>
        <translation>No differences, nothing written.</translation>
    </message>
    <message>
        <location line="+4"/>
        <location filename="../src/cli/SetCommand.cpp" line="+1"/>
        <source>%1 Unterschiede, nichts geschrieben (--dry-run).</source>
        <translation>%1 difference(s), nothing written (--dry-run).</translation>
    </message>
    <message>
        <location filename="../src/cli/ResetFaultCommand.cpp" line="+21"/>
        <source>Fehler zurücksetzen fehlgeschlagen: %1</source>
        <translation>Fault reset failed: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fehler erfolgreich zurückgesetzt.</source>
        <translation>Fault reset successfully.</translation>
    </message>
    <message>
        <location filename="../src/cli/UpdateCommand.cpp" line="-116"/>
        <source>unbekannt</source>
        <translation>unknown</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Nichts einspielen, wenn die Ladesteuerung schon Version V hat; danach muss sie V melden.</source>
        <translation>Load nothing when the controller runs version V already; afterwards it must report V.</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Ungültige Anzahl Wiederholungen &quot;%1&quot; (0 bis %2).</source>
        <translation>Invalid number of retries &quot;%1&quot; (0 to %2).</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Ungültige Version &quot;%1&quot; (0 bis 65535).</source>
        <translation>Invalid version &quot;%1&quot; (0 to 65535).</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Firmware-Update</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Firmware-Datei zu groß: %1 hat %2 Bytes, der Bootloader zählt höchstens %3 Blöcke zu 64 Bytes (%4 Bytes).</source>
        <translation>Firmware file too large: %1 has %2 bytes, the bootloader counts at most %3 blocks of 64 bytes (%4 bytes).</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Firmware-Datei beschädigt: %1</source>
        <translation>Firmware file damaged: %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Firmware-Datei kann nicht geöffnet werden: %1</source>
        <translation>Firmware file cannot be opened: %1</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Die Ladesteuerung hat schon Version %1, nichts eingespielt.</source>
        <translation>The controller runs version %1 already, nothing loaded.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Wiederholung %1 von %2: Block %3 von %4, %5; %6.</source>
        <translation>Retry %1 of %2: block %3 of %4, %5; %6.</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Nach dem Update wartet die Ladesteuerung weiter im Bootloader (Firmware-Status: %1), die Firmware läuft nicht.</source>
        <translation>After the update the charging controller still waits in its bootloader (firmware state: %1); the firmware does not run.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Firmware-Update abgeschlossen (%1 Blöcke, %2 von %3 Wiederholungen verbraucht).</source>
        <translation>Firmware update complete (%1 blocks, %2 of %3 retries used).</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Firmware-Update abgeschlossen (%1 Blöcke).</source>
        <translation>Firmware update complete (%1 blocks).</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nach dem Update meldet die Ladesteuerung Version %1 statt %2.</source>
        <translation>After the update the controller reports version %1 instead of %2.</translation>
    </message>
    <message>
        <location filename="../src/cli/WatchCommand.cpp" line="+16"/>
        <source>Unbekannter Schlüssel &quot;%1&quot;; beobachten lassen sich: %2.</source>
        <translation>Unknown key &quot;%1&quot;; these can be watched: %2.</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Ungültiger Wert &quot;%1&quot; für --%2 (eine Zahl größer 0).</source>
        <translation>Invalid value &quot;%1&quot; for --%2 (a number greater than 0).</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Bitte nur eines von --csv und --json angeben.</source>
        <translation>Please give only one of --csv and --json.</translation>
    </message>
    <message>
        <location filename="../src/cli/LineChange.cpp" line="+13"/>
        <source>Baudrate und Format</source>
        <translation>Baud rate and format</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Baudrate</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 der Ladesteuerung geändert: Sie antwortet jetzt mit %2 Baud, %3 an Adresse %4, über diese Verbindung (%5 Baud, %6) nicht mehr; nicht zurückgelesen. Weiter mit: kmm --port %7 --baud %2 --parity %3 --unit %4 read</source>
        <translation>%1 of the charging controller changed: it now answers at %2 baud, %3 at address %4, no longer over this connection (%5 baud, %6); not read back. Continue with: kmm --port %7 --baud %2 --parity %3 --unit %4 read</translation>
    </message>
    <message>
        <location filename="../src/cli/ListenCommand.cpp" line="-21"/>
        <source>Nach S Sekunden enden (sonst bis Strg+C).</source>
        <translation>End after S seconds (else at Ctrl+C).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Eine JSON-Zeile je Rahmen.</source>
        <translation>One JSON line per frame.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mitschnitt für Wireshark in DATEI schreiben.</source>
        <translation>Write a capture for Wireshark to FILE.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die gehörten Werte jedes Slaves als Verlaufsaufzeichnung in DATEI schreiben.</source>
        <translation>Write the values heard of each slave as a trend recording to FILE.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Mithören geht an einer seriellen Schnittstelle oder über einen Geräteserver: --port SCHNITTSTELLE oder --rtu-tcp HOST:PORT angeben.</source>
        <translation>Listening works on a serial port or through a device server: give --port PORT or --rtu-tcp HOST:PORT.</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Ungültiges Format &quot;%1&quot; (8N1, 8E1, 8O1 oder 8N2).</source>
        <translation>Invalid format &quot;%1&quot; (8N1, 8E1, 8O1 or 8N2).</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Ungültige Dauer &quot;%1&quot; (Sekunden, größer als 0).</source>
        <translation>Invalid duration &quot;%1&quot; (seconds, greater than 0).</translation>
    </message>
    <message>
        <location line="+30"/>
        <location line="+15"/>
        <source>%1 lässt sich nicht schreiben: %2</source>
        <translation>%1 cannot be written: %2</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Höre mit über den Geräteserver %1; nichts wird gesendet (Strg+C beendet).</source>
        <translation>Listening through the device server %1; nothing is sent (Ctrl+C ends).</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Höre mit an %1, %2 Baud, %3; nichts wird gesendet (Strg+C beendet).</source>
        <translation>Listening on %1, %2 baud, %3; nothing is sent (Ctrl+C ends).</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Verbindung zum Geräteserver %1 getrennt: %2</source>
        <translation>Connection to the device server %1 lost: %2</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die Schnittstelle %1 ist nicht mehr erreichbar.</source>
        <translation>The port %1 is no longer reachable.</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Aufzeichnung unvollständig geschrieben: %1</source>
        <translation>Recording written incompletely: %1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Mitschnitt unvollständig geschrieben: %1</source>
        <translation>Capture written incompletely: %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Mitgehört %1 s: %2</source>
        <translation>Listened %1 s: %2</translation>
    </message>
    <message>
        <location filename="../src/cli/Session.cpp" line="+93"/>
        <source>Keine Verbindung zu %1:%2: %3</source>
        <translation>No connection to %1:%2: %3</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Schnittstelle %1 kann nicht geöffnet werden. %2</source>
        <translation>Port %1 cannot be opened. %2</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Schnittstelle %1 kann nicht geöffnet werden%2.</source>
        <translation>Port %1 cannot be opened%2.</translation>
    </message>
    <message>
        <location line="+12"/>
        <location filename="../src/serve/ServeServer.cpp" line="+198"/>
        <source>Schnittstelle %1: Baudrate oder Parität nicht einstellbar.</source>
        <translation>Port %1: baud rate or parity cannot be set.</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Die Rolle des Zertifikats erlaubt diesen Befehl nicht (Ausnahme 01).</source>
        <translation>The certificate&apos;s role does not allow this command (exception 01).</translation>
    </message>
    <message>
        <location line="+70"/>
        <source>Keine Antwort vom Gerät.</source>
        <translation>No answer from the device.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Verbindung unterbrochen: %1</source>
        <translation>Connection interrupted: %1</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Keine Antwort vom Gerät an Adresse %1.</source>
        <translation>No answer from the device at address %1.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Gerät an Adresse %1 ist keine bekannte Ladesteuerung.</source>
        <translation>Device at address %1 is not a known charging controller.</translation>
    </message>
    <message>
        <location line="+49"/>
        <source>Firmware-Update Start fehlgeschlagen.</source>
        <translation>Firmware update start failed.</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Firmware-Update abgebrochen bei Block %1 von %2: %3</source>
        <translation>Firmware update aborted at block %1 of %2: %3</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Bootloader antwortet nicht.</source>
        <translation>Bootloader does not answer.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> (%1 von %2 Wiederholungen verbraucht)</source>
        <translation> (%1 of %2 retries used)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source> Die Ladesteuerung wartet im Bootloader; derselbe Befehl noch einmal beendet das Update.</source>
        <translation> The charging controller waits in the bootloader; the same command again finishes the update.</translation>
    </message>
    <message>
        <location filename="../src/cli/Watch.cpp" line="-54"/>
        <source>Ausgabe kann nicht geschrieben werden: %1</source>
        <translation>Output cannot be written: %1</translation>
    </message>
    <message>
        <location line="+112"/>
        <source>Keine Anfrage gesendet.</source>
        <translation>No request sent.</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>%1 Verbindung verloren: %2 Neuer Versuch mit wachsenden Pausen (bis %3 s).</source>
        <translation>%1 Connection lost: %2 Retrying with growing pauses (up to %3 s).</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Keine oder fehlerhafte Antwort vom Gerät.</source>
        <translation>No or faulty answer from the device.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 Verbindung wieder da nach %2 s.</source>
        <translation>%1 Connection back after %2 s.</translation>
    </message>
    <message>
        <location line="+85"/>
        <source>  (Lücke)</source>
        <translation>  (gap)</translation>
    </message>
    <message>
        <location filename="../src/cli/SetRecording.cpp" line="+34"/>
        <source>Aufzeichnung &quot;%1&quot; nicht verwendbar: %2</source>
        <translation>Recording &quot;%1&quot; cannot be used: %2</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>eine Aufzeichnung hat keine Spalte für %1.</source>
        <translation>a recording has no column for %1.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>der Ordner &quot;%1&quot; fehlt oder ist nicht beschreibbar.</source>
        <translation>the folder &quot;%1&quot; is missing or not writable.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>das ist ein Ordner.</source>
        <translation>it is a folder.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>keine Datei.</source>
        <translation>not a file.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>keine Verlaufsaufzeichnung dieser Version (erste Zeile &quot;%1,...&quot; mit Kopf aus drei Zeilen).</source>
        <translation>not a trend recording of this version (first line &quot;%1,...&quot; with a head of three lines).</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>sie hat keine Spalte für %1; eine neue Datei bekommt alle Spalten.</source>
        <translation>it has no column for %1; a new file gets every column.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>die letzte Zeile ist nicht abgeschlossen; eine Zeile dahinter wäre unlesbar.</source>
        <translation>its last line is not complete; a line after it would be unreadable.</translation>
    </message>
    <message>
        <location filename="../src/cli/ServeCommand.cpp" line="-3"/>
        <source>Einstellungen aus DATEI lesen (Optionen gelten danach).</source>
        <translation>Read the settings from FILE (options apply after it).</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Der Bus an einer seriellen Schnittstelle (USB-Seriennummer oder Pfad).</source>
        <translation>The bus on a serial port (USB serial number or path).</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Baudrate des Busses (wie bei kmm, Vorgabe 9600).</source>
        <translation>Baud rate of the bus (as for kmm, default 9600).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Format des Busses: 8N1, 8N2, 8E1 oder 8O1 (Vorgabe 8N1).</source>
        <translation>Format of the bus: 8N1, 8N2, 8E1 or 8O1 (default 8N1).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RS485-Modus: Verzögerung vor dem Senden in ms.</source>
        <translation>RS485 mode: delay before sending in ms.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RS485-Modus: Verzögerung nach dem Senden in ms.</source>
        <translation>RS485 mode: delay after sending in ms.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Der Bus hinter einem Geräteserver (RTU über TCP) statt einer Schnittstelle.</source>
        <translation>The bus behind a serial device server (RTU over TCP) instead of a port.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Modbus TCP für Clients an ADRESSE:PORT, mehrfach möglich (Vorgabe 127.0.0.1:502).</source>
        <translation>Modbus TCP for clients on ADDRESS:PORT, repeatable (default 127.0.0.1:502).</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+2"/>
        <location line="+2"/>
        <location line="+17"/>
        <source>ADRESSE:PORT</source>
        <translation>ADDRESS:PORT</translation>
    </message>
    <message>
        <location line="-20"/>
        <source>RTU über TCP für Clients an ADRESSE:PORT, mehrfach möglich.</source>
        <translation>RTU over TCP for clients on ADDRESS:PORT, repeatable.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Jedes Byte des Busses zum Mithören an ADRESSE:PORT (nur lesend).</source>
        <translation>Every byte of the bus for listening on ADDRESS:PORT (read only).</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Höchstens N Clients zugleich (Vorgabe 32).</source>
        <translation>At most N clients at once (default 32).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Anfragen je Verbindung in der Warteschlange (Vorgabe 16; mehr: Ausnahme 06).</source>
        <translation>Requests queued per connection (default 16; more: exception 06).</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Längste Wartezeit auf die Antwort einer Adresse in ms (Vorgabe 1000).</source>
        <translation>Longest wait for an address&apos;s answer in ms (default 1000).</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Leseanfragen ohne Antwort N-mal wiederholen (Vorgabe 0; Schreiben nie).</source>
        <translation>Repeat unanswered reads N times (default 0; writes never).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Das Protokoll der Schreibzugriffe und Abweisungen an DATEI anhängen.</source>
        <translation>Append the audit of writes and refusals to FILE.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Was Clients von ADRESSE[/PRÄFIX] dürfen: Rolle read, operate oder service, Priorität high, normal oder low; mehrfach möglich, in Anführungszeichen.</source>
        <translation>What clients from ADDRESS[/PREFIX] may do: role read, operate or service, priority high, normal or low; repeatable, in quotes.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&quot;ADRESSE ROLLE [PRIORITÄT]&quot;</source>
        <translation>&quot;ADDRESS ROLE [PRIORITY]&quot;</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Messwerte für Prometheus an ADRESSE:PORT unter /metrics (nur PORT: 127.0.0.1).</source>
        <translation>Metrics for Prometheus at ADDRESS:PORT under /metrics (a PORT alone: 127.0.0.1).</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Den Status dieser Adressen selbst lesen (niedrigste Priorität), wenn ihn kein Client im Intervall las, z. B. 1,3,5-8.</source>
        <translation>Read the status of these addresses itself (lowest priority) when no client read it within the interval, e.g. 1,3,5-8.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>ADRESSEN</source>
        <translation>ADDRESSES</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Intervall für --poll in Sekunden (Vorgabe 10).</source>
        <translation>Interval of --poll in seconds (default 10).</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Modbus/TCP Security (TLS) für Clients an ADRESSE[:PORT], mehrfach möglich (Port-Vorgabe 802).</source>
        <translation>Modbus/TCP Security (TLS) for clients on ADDRESS[:PORT], repeatable (port 802 by default).</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>ADRESSE[:PORT]</source>
        <translation>ADDRESS[:PORT]</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>TLS: die CA, auf die jedes Client-Zertifikat zurückgehen muss.</source>
        <translation>TLS: the CA every client certificate must chain to.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>TLS: das Zertifikat des Gateways.</source>
        <translation>TLS: the gateway&apos;s certificate.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>TLS: der private Schlüssel des Gateways (nur für den Eigentümer lesbar).</source>
        <translation>TLS: the gateway&apos;s private key (readable by its owner only).</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>TLS: das Passwort des Schlüssels in der ersten Zeile von DATEI.</source>
        <translation>TLS: the key&apos;s passphrase on the first line of FILE.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Eine Rolle für Zertifikate und ihre Regeln, mehrfach möglich, in Anführungszeichen.</source>
        <translation>A role for certificates and its rules, repeatable, in quotes.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&quot;NAME functions=.. units=.. addresses=..&quot;</source>
        <translation>&quot;NAME functions=.. units=.. addresses=..&quot;</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Eine Rolle im Zertifikat als ROLLE behandeln, mehrfach möglich.</source>
        <translation>Treat a certificate&apos;s role as ROLE, repeatable.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&quot;ZERTIFIKATSROLLE ROLLE&quot;</source>
        <translation>&quot;CERTROLE ROLE&quot;</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Was ein Zertifikat ohne Rolle bekommt: refuse (Vorgabe) oder eine Rolle.</source>
        <translation>What a certificate without a role gets: refuse (default) or a role.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ROLLE</source>
        <translation>ROLE</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Eine eingebaute UART in den RS485-Modus des Kernels schalten.</source>
        <translation>Switch a built-in UART to the kernel&apos;s RS485 mode.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Anfragen an Adresse 0 weitergeben (nie beantwortet).</source>
        <translation>Forward requests to address 0 (never answered).</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Die Einstellungen prüfen und anzeigen, ohne etwas zu öffnen (Exit 0 wenn sie stimmen, sonst 2).</source>
        <translation>Check and show the settings without opening anything (exit 0 when they are sound, else 2).</translation>
    </message>
    <message>
        <location line="+64"/>
        <source>TLS %1:%2</source>
        <translation>TLS %1:%2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Gateway bereit: Modbus TCP an %1, Bus an %2.</source>
        <translation>Gateway ready: Modbus TCP on %1, bus on %2.</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Gateway beendet: %1 Leseanfragen, %2 Zeilen im Protokoll.</source>
        <translation>Gateway stopped: %1 read requests, %2 lines in the audit.</translation>
    </message>
    <message>
        <location filename="../src/serve/ServeServer.cpp" line="-94"/>
        <source>Fehler: %1</source>
        <translation>Fault: %1</translation>
    </message>
    <message>
        <location line="+65"/>
        <source>Protokolldatei %1 lässt sich nicht öffnen: %2</source>
        <translation>Audit file %1 cannot be opened: %2</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Geräteserver %1 nicht erreichbar: %2</source>
        <translation>Device server %1 cannot be reached: %2</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Schnittstelle %1 kann nicht geöffnet werden (%2).</source>
        <translation>Port %1 cannot be opened (%2).</translation>
    </message>
    <message>
        <location line="+146"/>
        <source>TLS-Dateien neu gelesen; neue Verbindungen nutzen sie.</source>
        <translation>TLS files read again; new connections use them.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>TLS-Dateien nicht neu gelesen, die bisherigen gelten weiter: %1</source>
        <translation>TLS files not read again, the previous ones stay in use: %1</translation>
    </message>
    <message>
        <location filename="../src/serve/MetricsServe.cpp" line="+68"/>
        <location filename="../src/serve/MonitorFront.cpp" line="+53"/>
        <location filename="../src/serve/ServeServer.cpp" line="-107"/>
        <location line="+81"/>
        <source>Kann nicht auf %1:%2 hören: %3</source>
        <translation>Cannot listen on %1:%2: %3</translation>
    </message>
    <message>
        <location line="+3"/>
        <location filename="../src/serve/ServeServer.cpp" line="-78"/>
        <location line="+81"/>
        <source>keine IP-Adresse</source>
        <translation>not an IP address</translation>
    </message>
    <message>
        <location filename="../src/serve/ServeServer.cpp" line="+135"/>
        <source>Verbindung zum Bus %1 verloren; Anfragen werden mit Ausnahme 0x0A beantwortet, bis sie wieder steht.</source>
        <translation>Connection to the bus %1 lost; requests are answered with exception 0x0A until it is back.</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Verbindung zum Bus %1 wieder hergestellt.</source>
        <translation>Connection to the bus %1 restored.</translation>
    </message>
    <message>
        <location filename="../src/serve/MonitorFront.cpp" line="+10"/>
        <source>Mithörer %1 abgewiesen.</source>
        <translation>Listener %1 refused.</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Mithörer %1 kommt nicht nach und wird getrennt.</source>
        <translation>Listener %1 cannot keep up and is disconnected.</translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <location filename="../src/platform/Language.cpp" line="+48"/>
        <source>Unbekannte Sprache &quot;%1&quot; (de oder en)</source>
        <translation>Unknown language &quot;%1&quot; (de or en)</translation>
    </message>
</context>
<context>
    <name>PortHints</name>
    <message>
        <location filename="../src/platform/PortHints.cpp" line="+13"/>
        <source>%1 wird von einem anderen Programm benutzt: das andere Programm (Terminal, Modbus-Werkzeug, eine zweite Kopie dieses Programms) schließen und erneut versuchen.</source>
        <translation>%1 is in use by another program: close that program (a terminal, a Modbus tool, a second copy of this program) and try again.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1 ist nicht vorhanden: Adapter einstecken, seine COM-Nummer im Geräte-Manager unter &quot;Anschlüsse (COM &amp; LPT)&quot; nachsehen und &quot;1. Aktualisieren&quot; klicken.</source>
        <translation>%1 is not present: plug in the adapter, look up its COM number in Device Manager under &quot;Ports (COM &amp; LPT)&quot; and click &quot;1. Refresh&quot;.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 ist nicht vorhanden: Adapter einstecken und seine COM-Nummer im Geräte-Manager unter &quot;Anschlüsse (COM &amp; LPT)&quot; nachsehen; &quot;kmm ports&quot; listet die Schnittstellen.</source>
        <translation>%1 is not present: plug in the adapter and look up its COM number in Device Manager under &quot;Ports (COM &amp; LPT)&quot;; &quot;kmm ports&quot; lists the ports.</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Keine Berechtigung für %1: Benutzer in die Gruppe dialout aufnehmen und neu anmelden, oder die udev-Regel des Programms installieren.</source>
        <translation>No permission for %1: add the user to the group dialout and log in again, or install the program&apos;s udev rule.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 wird von einem anderen Programm benutzt: dieses Programm beenden und erneut versuchen.</source>
        <translation>%1 is in use by another program: close that program and try again.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 ist nicht vorhanden: Adapter einstecken und &quot;1. Aktualisieren&quot; klicken.</source>
        <translation>%1 is not present: plug in the adapter and click &quot;1. Refresh&quot;.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 ist nicht vorhanden: Adapter einstecken; &quot;kmm ports&quot; listet die Schnittstellen.</source>
        <translation>%1 is not present: plug in the adapter; &quot;kmm ports&quot; lists the ports.</translation>
    </message>
</context>
<context>
    <name>RangeDecoder</name>
    <message>
        <location filename="../src/catalog/RangeDecoder.cpp" line="+24"/>
        <source>Adresse %1</source>
        <translation>Address %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Adresse %1 bis %2</source>
        <translation>Address %1 to %2</translation>
    </message>
    <message>
        <location line="+62"/>
        <source>%1: nicht in der Registertabelle</source>
        <translation>%1: not in the register table</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 nur teilweise (%2)</source>
        <translation>%1 only in part (%2)</translation>
    </message>
</context>
<context>
    <name>TForeignMasterWatch</name>
    <message>
        <location filename="../src/link/ForeignMasterWatch.cpp" line="+63"/>
        <source>Ein zweiter Master sendet auf dem Bus (Anfrage an Slave %1, Funktion %2); Antworten können gestört sein. &quot;Mithören&quot; im Datenverkehr zeigt, was auf dem Bus geschieht.</source>
        <translation>A second master is sending on the bus (request to slave %1, function %2); responses may be disturbed. &quot;Listen&quot; in Traffic shows what happens on the bus.</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <location filename="../src/window/Unit1.ui" line="+26"/>
        <source>KORVANTE Modbus-Master - EV Ampliva Ladesteuerung v1.01</source>
        <translation>KORVANTE Modbus-Master - EV Ampliva charging controller v1.01</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Aktive Software:</source>
        <translation>Active software:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>KORVANTE Identifikation:</source>
        <translation>KORVANTE identification:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Produkttyp:</source>
        <translation>Product type:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Software-Version:</source>
        <translation>Software version:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Seriennummer:</source>
        <translation>Serial number:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Bootloader Status:</source>
        <translation>Bootloader status:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Bootloader-Block:</source>
        <translation>Bootloader block:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Firmware Status:</source>
        <translation>Firmware status:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Fehlerzustand:</source>
        <translation>Fault state:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Status Ladestecker:</source>
        <translation>Charging plug status:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Status letzter Ladevorgang:</source>
        <translation>Last charging session:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Status Ladevorgang:</source>
        <translation>Charging session status:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Ladetyp:</source>
        <translation>Charging type:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Gültiger Ladestrom [mA]:</source>
        <translation>Valid charging current [mA]:</translation>
    </message>
    <message>
        <location line="+16"/>
        <location line="+69"/>
        <source>Ladestrom in mA</source>
        <translation>Charging current in mA</translation>
    </message>
    <message>
        <location line="-49"/>
        <source>TintPad-Lock Status:</source>
        <translation>TintPad lock status:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>SMART-Eingang Strom [mA]:</source>
        <translation>SMART input current [mA]:</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>SMART-Eingang Status:</source>
        <translation>SMART input status:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Temperatur-Strom-Limit [A]:</source>
        <translation>Temperature current limit [A]:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Schaltunit Temperatur [°C]:</source>
        <translation>Switch unit temperature [°C]:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Schaltunit Status:</source>
        <translation>Switch unit status:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Externer Taster gedrückt:</source>
        <translation>External button pressed:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Phasenwechsel Wake-Sequenz:</source>
        <translation>Phase change wake sequence:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Status Phasenumschaltung:</source>
        <translation>Phase switching status:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Phasenumschaltung Modul:</source>
        <translation>Phase switching module:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Hardware-Revision:</source>
        <translation>Hardware revision:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>255 = undefiniert</source>
        <translation>255 = undefined</translation>
    </message>
    <message>
        <location line="+119"/>
        <source>Brand Name:</source>
        <translation>Brand name:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Brand Ladestrom:</source>
        <translation>Brand charging current:</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Wake-Sequenz Trigger:</source>
        <translation>Wake sequence trigger:</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Wake-Sequenz Dauer:</source>
        <translation>Wake sequence duration:</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Fehler-Einstellung:</source>
        <translation>Fault setting:</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Vereinfachter Pilot:</source>
        <translation>Simplified pilot:</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Low Power Standby:</source>
        <translation>Low power standby:</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Hardware-Strombegrenzung:</source>
        <translation>Hardware current limit:</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Externer Taster:</source>
        <translation>External button:</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>SMART-Eingang:</source>
        <translation>SMART input:</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>RGBW-Beleuchtung:</source>
        <translation>RGBW lighting:</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>RGBW-Helligkeit:</source>
        <translation>RGBW brightness:</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Backup Ladestrom Einstellung:</source>
        <translation>Backup charging current setting:</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Externe LED:</source>
        <translation>External LED:</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>TintLock Auto-Unlock:</source>
        <translation>TintLock auto unlock:</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Modbus Ladestrom [mA]:</source>
        <translation>Modbus charging current [mA]:</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>Backup Ladestrom [mA]:</source>
        <translation>Backup charging current [mA]:</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>Strom Profil 1 (Standard) [A]:</source>
        <translation>Current profile 1 (default) [A]:</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>Strom Profil 2 [A]:</source>
        <translation>Current prof. 2 [A]:</translation>
    </message>
    <message>
        <location line="+20"/>
        <location line="+70"/>
        <location line="+70"/>
        <location line="+70"/>
        <source>255 = deaktiviert</source>
        <translation>255 = disabled</translation>
    </message>
    <message>
        <location line="-160"/>
        <source>Strom Profil 3 [A]:</source>
        <translation>Current prof. 3 [A]:</translation>
    </message>
    <message>
        <location line="+70"/>
        <source>Strom Profil 4 [A]:</source>
        <translation>Current prof. 4 [A]:</translation>
    </message>
    <message>
        <location line="+70"/>
        <source>Strom Profil 5 [A]:</source>
        <translation>Current prof. 5 [A]:</translation>
    </message>
    <message>
        <location line="+70"/>
        <source>Aktives Ladeprofil:</source>
        <translation>Active profile:</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>RGBW-Beleuchtungs Farben:</source>
        <translation>RGBW lighting colours:</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Echt Weiß</source>
        <translation>True white</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>RGBW-LED 1:</source>
        <translation>RGBW LED 1:</translation>
    </message>
    <message>
        <location line="+75"/>
        <source>RGBW-LED 2:</source>
        <translation>RGBW LED 2:</translation>
    </message>
    <message>
        <location line="+75"/>
        <source>RGBW-LED 3:</source>
        <translation>RGBW LED 3:</translation>
    </message>
    <message>
        <location line="+75"/>
        <source>RGBW-LED 4:</source>
        <translation>RGBW LED 4:</translation>
    </message>
    <message>
        <location line="+71"/>
        <source>&quot;RGBW-Beleuchtung&quot; auf 
&quot;Durch Anwender gesteuert&quot;.</source>
        <translation>Set &quot;RGBW lighting&quot; to 
&quot;User controlled&quot;.</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>RS485-Parameter</source>
        <translation>RS485 parameters</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>RS485 Baud:</source>
        <translation>RS485 baud:</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>RS485 Parität / Stop:</source>
        <translation>RS485 parity / stop:</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Modbus Adresse:</source>
        <translation>Modbus address:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Übernehmen</source>
        <translation>Apply</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Modbus RTU</source>
        <translation>Modbus RTU</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>1. Aktualisieren</source>
        <translation>1. Refresh</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>2. Adapter wählen:</source>
        <translation>2. Choose adapter:</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>3. Baud und Parameter wählen:</source>
        <translation>3. Choose baud and parameters:</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>0: 2400 Baud</source>
        <translation>0: 2400 baud</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>1: 4800 Baud</source>
        <translation>1: 4800 baud</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>2: 9600 Baud</source>
        <translation>2: 9600 baud</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>3: 19200 Baud</source>
        <translation>3: 19200 baud</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>4: 38400 Baud</source>
        <translation>4: 38400 baud</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>5: 57600 Baud</source>
        <translation>5: 57600 baud</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>6: 75000 Baud</source>
        <translation>6: 75000 baud</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>7: 115200 Baud</source>
        <translation>7: 115200 baud</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>0: Keine Parität / 1 Stop-Bit</source>
        <translation>0: No parity / 1 stop bit</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>1: Keine Parität / 2 Stop-Bits</source>
        <translation>1: No parity / 2 stop bits</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>2: Grade Parität / 1 Stop-Bit</source>
        <translation>2: Even parity / 1 stop bit</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>3: Ungerade Parität / 1 Stop-Bit</source>
        <translation>3: Odd parity / 1 stop bit</translation>
    </message>
    <message>
        <location line="+14"/>
        <location line="+159"/>
        <source>4. Scan starten</source>
        <translation>4. Start scan</translation>
    </message>
    <message>
        <location line="-150"/>
        <source>Modbus TCP</source>
        <translation>Modbus TCP</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>1. Host / IP-Adresse:</source>
        <translation>1. Host / IP address:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>2. Port:</source>
        <translation>2. Port:</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>3. Verbinden</source>
        <translation>3. Connect</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Trennen</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Nicht verbunden</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>5. Gerät (Ladesteuerung) wählen:</source>
        <translation>5. Choose device (controller):</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>6. Gerät verbinden</source>
        <translation>6. Connect device</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Log löschen</source>
        <translation>Clear log</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Log:</source>
        <translation>Log:</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>Änderungen übernehmen</source>
        <translation>Apply changes</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Bootloader starten</source>
        <translation>Start bootloader</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Firmware starten</source>
        <translation>Start firmware</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Auslesen</source>
        <translation>Read</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Fehler zurücksetzen</source>
        <translation>Reset fault</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Firmware-Update</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Automatisch aktualisieren</source>
        <translation>Refresh automatically</translation>
    </message>
    <message>
        <location filename="../src/window/Unit1.cpp" line="+74"/>
        <source>0: Kein Fehler
1: Fehler CP-Control
2: Fehler CP Guard
3: Schaltunit hat abgeworfen (Z.b. Diffsensor ausgelöst)
4: Schaltunit Kontakt-Klebung</source>
        <translation>0: No fault
1: CP control fault
2: CP guard fault
3: Switch unit tripped (e.g. residual current sensor)
4: Switch unit contact welded</translation>
    </message>
    <message>
        <location line="+159"/>
        <source>Bitte Verbindung zu einem Gerät aufbauen!</source>
        <translation>Please connect to a device!</translation>
    </message>
    <message>
        <location line="+80"/>
        <source>Über</source>
        <translation>About</translation>
    </message>
    <message>
        <location line="+125"/>
        <location line="+120"/>
        <source>Von der Befehlszeile (--port)</source>
        <translation>From the command line (--port)</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Bitte einen Adapter auswählen.</source>
        <translation>Please choose an adapter.</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Baudrate und Parität lassen sich nicht einstellen. Scan nicht gestartet.</source>
        <translation>Cannot set baud rate and parity. Scan not started.</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+7"/>
        <source>Scanne...</source>
        <translation>Scanning...</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Verbunden.</source>
        <translation>Connected.</translation>
    </message>
    <message>
        <location line="+47"/>
        <source>Bootloader-Start fehlgeschlagen. Ist die Firmware aktiv?</source>
        <translation>Bootloader start failed. Is the firmware active?</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Bitte Pfad zum Update-File für EV Ampliva wählen.</source>
        <translation>Please choose the path to the EV Ampliva update file.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Firmware-Datei zu groß: der Bootloader zählt höchstens %1 Blöcke zu 64 Bytes (%2 Bytes).</source>
        <translation>Firmware file too large: the bootloader counts at most %1 blocks of 64 bytes (%2 bytes).</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Firmware-Datei beschädigt.</source>
        <translation>Firmware file damaged.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Firmware-Update Start fehlgeschlagen.</source>
        <translation>Firmware update start failed.</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Baue Verbindung auf...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Verbunden (TLS)</source>
        <translation>Connected (TLS)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Verbunden mit %1: Modbus/TCP Security (TLS)</source>
        <translation>Connected to %1: Modbus/TCP Security (TLS)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Verbunden (RTU über TCP)</source>
        <translation>Connected (RTU over TCP)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Verbunden mit %1: Modbus RTU über TCP (Geräteserver)</source>
        <translation>Connected to %1: Modbus RTU over TCP (device server)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Vebunden!</source>
        <translation>Connected!</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Verbindung getrennt.</source>
        <translation>Disconnected.</translation>
    </message>
    <message>
        <location filename="../src/window/Unit1Files.cpp" line="+29"/>
        <source>Textdateien (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <location line="+10"/>
        <location line="+19"/>
        <location line="+93"/>
        <source>Die Datei &quot;%1&quot; kann nicht geschrieben werden: %2</source>
        <translation>Cannot write the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <location line="-103"/>
        <source>Keine Einstellungen gelesen: bitte zuerst mit einer Ladesteuerung verbinden.</source>
        <translation>No settings read: please connect to a charging controller first.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Einstellungen (*.json)</source>
        <translation>Settings (*.json)</translation>
    </message>
    <message>
        <location line="+18"/>
        <location line="+105"/>
        <source>Die Datei &quot;%1&quot; kann nicht gelesen werden: %2</source>
        <translation>Cannot read the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <location line="-90"/>
        <source>Ungültiger Wert für &quot;%1&quot; bei dieser Ladesteuerung.</source>
        <translation>Invalid value for &quot;%1&quot; on this charging controller.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Die Datei gehört zu einer anderen Ladesteuerung (Variante &quot;%1&quot;) oder es ist noch keine Ladesteuerung gelesen.</source>
        <translation>The file belongs to another charging controller (variant &quot;%1&quot;) or no charging controller has been read yet.</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Aufzeichnung beendet: &quot;%1&quot; kann nicht weiter geschrieben werden: %2</source>
        <translation>Recording stopped: cannot write &quot;%1&quot; any further: %2</translation>
    </message>
    <message>
        <location line="+43"/>
        <source>Aufzeichnungen (*.csv)</source>
        <translation>Recordings (*.csv)</translation>
    </message>
    <message>
        <location filename="../src/window/Unit1Menu.cpp" line="+155"/>
        <source>Die englischen Texte lassen sich nicht laden.</source>
        <translation>Cannot load the English texts.</translation>
    </message>
</context>
<context>
    <name>TFtdi</name>
    <message>
        <location filename="../src/link/Ftdi.cpp" line="+155"/>
        <source>Read Buffer zu leer</source>
        <translation>Read buffer too empty</translation>
    </message>
</context>
<context>
    <name>TListenBar</name>
    <message>
        <location filename="../src/window/ListenBar.cpp" line="+125"/>
        <source>Bitte eine Schnittstelle zum Mithören wählen.</source>
        <translation>Please choose a port to listen on.</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Die Schnittstelle %1 gehört der eigenen RTU-Verbindung. Zum Mithören eine zweite Schnittstelle am selben Bus wählen.</source>
        <translation>The port %1 belongs to the own RTU connection. To listen, choose a second port on the same bus.</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>Verbindung zum Geräteserver %1 getrennt: %2; Mithören beendet.</source>
        <translation>Connection to the device server %1 lost: %2; listening ended.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Die Schnittstelle %1 ist nicht mehr erreichbar; Mithören beendet.</source>
        <translation>The port %1 is no longer reachable; listening stopped.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Mithören an:</source>
        <translation>Listen on:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mithören beenden</source>
        <translation>Stop listening</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Mithören starten</source>
        <translation>Start listening</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Öffnet die Schnittstelle nur zum Lesen: es wird kein Byte gesendet.</source>
        <translation>Opens the port for reading only: no byte is sent.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Schnittstelle wählen oder HOST:PORT eines Geräteservers eingeben.</source>
        <translation>Choose a port or type HOST:PORT of a device server.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Nur lesend: es wird kein Byte gesendet.</source>
        <translation>Read only: no byte is sent.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1: %2 Rahmen, %3 CRC-Fehler, %4 Bytes übersprungen</source>
        <translation>%1: %2 frames, %3 CRC errors, %4 bytes skipped</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Höre mit</source>
        <translation>Listening</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Beendet</source>
        <translation>Stopped</translation>
    </message>
</context>
<context>
    <name>TListener</name>
    <message>
        <location filename="../src/control/Listener.cpp" line="+17"/>
        <source>Coils lesen</source>
        <translation>Read coils</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Eingänge lesen</source>
        <translation>Read inputs</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Register lesen</source>
        <translation>Read registers</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Eingangsregister lesen</source>
        <translation>Read input registers</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Coil schreiben</source>
        <translation>Write coil</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+2"/>
        <source>Register schreiben</source>
        <translation>Write registers</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>Coils schreiben</source>
        <translation>Write coils</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>alle Slaves</source>
        <translation>all slaves</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>%1 lesen von %2</source>
        <translation>Read %1 from %2</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 geschrieben an %2</source>
        <translation>%1 written to %2</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 an %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Antwort ohne passende Anfrage</source>
        <translation>Response without matching request</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Anfrage abgelehnt</source>
        <translation>Request rejected</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Schreiben bestätigt</source>
        <translation>Write confirmed</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 antwortet nicht</source>
        <translation>%1 does not respond</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Funktion %1: Bedeutung unbekannt</source>
        <translation>Function %1: meaning unknown</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Rahmen beschädigt</source>
        <translation>Frame damaged</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 Bytes ohne Rahmen</source>
        <translation>%1 bytes without a frame</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Anfrage</source>
        <translation>Request</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Antwort</source>
        <translation>Response</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>unbekannt</source>
        <translation>unknown</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Störung</source>
        <translation>Noise</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>gesendet</source>
        <translation>sent</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Keine Antwort</source>
        <translation>No response</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>CRC gültig</source>
        <translation>CRC valid</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>CRC-Fehler</source>
        <translation>CRC error</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>übersprungen</source>
        <translation>skipped</translation>
    </message>
    <message>
        <location line="+97"/>
        <source>%1 Anfragen, %2 Antworten (%3 Exceptions), %4 ohne Antwort, %5 unbekannt, %6 CRC-Fehler, %7 Bytes übersprungen</source>
        <translation>%1 requests, %2 responses (%3 exceptions), %4 without response, %5 unknown, %6 CRC errors, %7 bytes skipped</translation>
    </message>
</context>
<context>
    <name>TLogList</name>
    <message>
        <location filename="../src/window/LogList.cpp" line="+266"/>
        <source>Kopieren</source>
        <translation>Copy</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Alles auswählen</source>
        <translation>Select all</translation>
    </message>
</context>
<context>
    <name>TMainMenu</name>
    <message>
        <location filename="../src/window/MainMenu.cpp" line="+97"/>
        <source>KORVANTE Modbus-Master

Version: %1
Git-Commit: %2
Qt-Version: %3</source>
        <translation>KORVANTE Modbus-Master

Version: %1
Git commit: %2
Qt version: %3</translation>
    </message>
    <message>
        <location filename="../src/window/Unit1Menu.cpp" line="-130"/>
        <source>Datei</source>
        <translation>File</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ansicht</source>
        <translation>View</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Optionen</source>
        <translation>Options</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hilfe</source>
        <translation>Help</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Einstellungen sichern...</source>
        <translation>Save settings...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Einstellungen laden...</source>
        <translation>Load settings...</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Aufzeichnung starten...</source>
        <translation>Start recording...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aufzeichnung beenden</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aufzeichnung öffnen...</source>
        <translation>Open recording...</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Log speichern...</source>
        <translation>Save log...</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Beenden</source>
        <translation>Quit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Datenverkehr...</source>
        <translation>Traffic...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Verlauf...</source>
        <translation>Trend...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Update-Pakete bei Fehler wiederholen (bis zu 5-mal)</source>
        <translation>Repeat update packets on error (up to 5 times)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Über...</source>
        <translation>About...</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Verbindung über TCP</source>
        <translation>Connection over TCP</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Modbus TCP</source>
        <translation>Modbus TCP</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Modbus RTU über TCP (Geräteserver)</source>
        <translation>Modbus RTU over TCP (device server)</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Modbus/TCP Security (TLS)...</source>
        <translation>Modbus/TCP Security (TLS)...</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Wartezeit beim Scan...</source>
        <translation>Scan wait...</translation>
    </message>
</context>
<context>
    <name>TManager</name>
    <message>
        <location filename="../src/control/Manager.cpp" line="+25"/>
        <source>Antworten kommen verspätet (bis %1 ms): Gateway? Wartezeit beim Scan erhöhen (Optionen)</source>
        <translation>Answers arrive late (up to %1 ms): a gateway? Raise the scan wait (Options)</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Keine oder fehlerhafte Antwort vom Gerät.</source>
        <translation>No or faulty response from the device.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Firmware-Update nicht beendet: Die Ladesteuerung wartet im Bootloader. &quot;Auslesen&quot; und danach erneut &quot;Firmware-Update&quot; beendet das Update.</source>
        <translation>Firmware update not finished: the charging controller waits in its bootloader. &quot;Read&quot; and then &quot;Firmware update&quot; again finish the update.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nichts gesendet: Die Einstellungen wurden seit dem Verbinden nicht von dieser Ladesteuerung gelesen. Bitte zuerst &quot;Auslesen&quot;.</source>
        <translation>Nothing sent: the settings have not been read from this charging controller since connecting. Please &quot;Read&quot; first.</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Warte auf Antwort vom Bootloader...</source>
        <translation>Waiting for the bootloader to respond...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sende Update-Pakete...</source>
        <translation>Sending update packets...</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+449"/>
        <source>Starte Firmware...</source>
        <translation>Starting firmware...</translation>
    </message>
    <message>
        <location line="-448"/>
        <source>Fehler erfolgreich zurückgesetzt.</source>
        <translation>Fault reset successfully.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RS485-Einstellungen gespeichert.</source>
        <translation>RS485 settings saved.</translation>
    </message>
    <message>
        <location line="+83"/>
        <source>Scanne...</source>
        <translation>Scanning...</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Scan beendet.</source>
        <translation>Scan finished.</translation>
    </message>
    <message>
        <location line="+152"/>
        <source>Getrennt.</source>
        <translation>Disconnected.</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Ungültiger Wert: %1</source>
        <translation>Invalid value: %1</translation>
    </message>
    <message>
        <location line="+139"/>
        <source>Verbunden mit Bootloader.</source>
        <translation>Connected to bootloader.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Verbunden mit Firmware.</source>
        <translation>Connected to firmware.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Bootloader aktiv.</source>
        <translation>Bootloader active.</translation>
    </message>
    <message>
        <location filename="../src/control/UpdateRetry.cpp" line="+95"/>
        <source>Blockzähler des Bootloaders nicht bestätigt, Update beginnt neu mit Block 1</source>
        <translation>bootloader&apos;s block counter not confirmed, update starts again with block 1</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Bootloader-Block erneut gelesen</source>
        <translation>bootloader block read again</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Update-Beginn erneut gesendet</source>
        <translation>update begin sent again</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Betriebsart wird gelesen, dann der Befehl erneut gesendet, falls nötig</source>
        <translation>reading the operating mode, then sending the command again if needed</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Betriebsart erneut gelesen</source>
        <translation>operating mode read again</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Lesen nach dem Firmware-Start wiederholt</source>
        <translation>read after the firmware start repeated</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Bootloader-Block erst im %1. Versuch gelesen</source>
        <translation>bootloader block read only at attempt %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Block nicht übernommen, erneut gesendet</source>
        <translation>block not taken, sent again</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Block übernommen, weiter mit Block %1</source>
        <translation>block taken, going on with block %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Block übernommen, weiter mit dem Firmware-Start</source>
        <translation>block taken, going on with the firmware start</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Bootloader-Block zeigt %1, Update beginnt neu mit Block 1</source>
        <translation>bootloader block shows %1, update starts again with block 1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bootloader-Block zeigt nichts, Update beginnt neu mit Block 1</source>
        <translation>bootloader block shows nothing, update starts again with block 1</translation>
    </message>
    <message>
        <location line="-156"/>
        <source>nicht gesendet, Verbindung unterbrochen</source>
        <translation>not sent, connection lost</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>keine Antwort</source>
        <translation>no response</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>fehlerhafte Antwort</source>
        <translation>faulty response</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>keine oder fehlerhafte Antwort</source>
        <translation>no or faulty response</translation>
    </message>
    <message>
        <location line="+171"/>
        <source>Wiederholung %1 von %2: Block %3 von %4, %5; %6.</source>
        <translation>Retry %1 of %2: block %3 of %4, %5; %6.</translation>
    </message>
</context>
<context>
    <name>TMetricsPoll</name>
    <message>
        <location filename="../src/gateway/MetricsPoll.cpp" line="+95"/>
        <source>--poll: &quot;%1&quot; ist keine Adresse von 1 bis 247 und kein Bereich wie 5-8.</source>
        <translation>--poll: &quot;%1&quot; is no address from 1 to 247 and no range such as 5-8.</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>--poll-interval: &quot;%1&quot; ist keine Zeit von 1 bis 86400 Sekunden.</source>
        <translation>--poll-interval: &quot;%1&quot; is no time from 1 to 86400 seconds.</translation>
    </message>
</context>
<context>
    <name>TQtSerialDriver</name>
    <message>
        <location filename="../src/platform/QtSerialDriver.cpp" line="+78"/>
        <source>Seriennummer %1</source>
        <translation>Serial number %1</translation>
    </message>
</context>
<context>
    <name>TQtTcpClient</name>
    <message>
        <location filename="../src/platform/QtTcpClient.cpp" line="+91"/>
        <location line="+25"/>
        <source>Bereits verbunden.</source>
        <translation>Already connected.</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Zeitüberschreitung beim Auflösen von %1.</source>
        <translation>Time-out resolving %1.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Host %1 nicht gefunden.</source>
        <translation>Host %1 not found.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 ist keine IPv4-Adresse.</source>
        <translation>%1 is not an IPv4 address.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Verbindung zu %1 abgelehnt.</source>
        <translation>Connection to %1 refused.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zeitüberschreitung: %1 hat nicht innerhalb von %2 ms geantwortet.</source>
        <translation>Time-out: %1 did not respond within %2 ms.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1 nicht erreichbar: %2</source>
        <translation>%1 not reachable: %2</translation>
    </message>
    <message>
        <location line="+106"/>
        <source>Nicht verbunden.</source>
        <translation>Not connected.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Senden fehlgeschlagen: %1</source>
        <translation>Sending failed: %1</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Zeitüberschreitung beim Lesen: %1 von %2 Bytes empfangen.</source>
        <translation>Time-out reading: %1 of %2 bytes received.</translation>
    </message>
</context>
<context>
    <name>TRoles</name>
    <message>
        <location filename="../src/gateway/Roles.cpp" line="+204"/>
        <source>role: „%1“ ist kein Rollenname (Buchstaben, Ziffern, _ - ., bis 64 Zeichen).</source>
        <translation>role: &quot;%1&quot; is no role name (letters, digits, _ - ., up to 64 characters).</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>role: die Rolle „%1“ ist doppelt festgelegt.</source>
        <translation>role: the role &quot;%1&quot; is given twice.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>role: „%1“ lässt sich nicht einschränken.</source>
        <translation>role: &quot;%1&quot; cannot be narrowed.</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>role %1: „%2“ ist unbekannt (erlaubt: functions=, units=, addresses=).</source>
        <translation>role %1: &quot;%2&quot; is unknown (allowed: functions=, units=, addresses=).</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>role %1: „%2“ ist keine Liste von Zahlen oder Bereichen von 0 bis %3 (etwa 1-4,43).</source>
        <translation>role %1: &quot;%2&quot; is no list of numbers or ranges from 0 to %3 (such as 1-4,43).</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>role-map: „%1“ ist nicht „ZERTIFIKATSROLLE ROLLE“.</source>
        <translation>role-map: &quot;%1&quot; is not &quot;CERTROLE ROLE&quot;.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>role-map: „%1“ ist doppelt zugeordnet.</source>
        <translation>role-map: &quot;%1&quot; is mapped twice.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>tls-no-role: „%1“ ist weder refuse noch ein Rollenname.</source>
        <translation>tls-no-role: &quot;%1&quot; is neither refuse nor a role name.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>role-map %1: die Rolle „%2“ ist unbekannt.</source>
        <translation>role-map %1: the role &quot;%2&quot; is unknown.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>tls-no-role: die Rolle „%1“ ist unbekannt.</source>
        <translation>tls-no-role: the role &quot;%1&quot; is unknown.</translation>
    </message>
</context>
<context>
    <name>TRs485Mode</name>
    <message>
        <location filename="../src/platform/Rs485Mode.cpp" line="+17"/>
        <source>an</source>
        <translation>on</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>aus</source>
        <translation>off</translation>
    </message>
    <message>
        <location line="+55"/>
        <source>%1 kennt keinen RS485-Modus (USB-Adapter oder Pseudo-Terminal?): solche Adapter schalten selbst um, ohne --rs485 starten.</source>
        <translation>%1 has no RS485 mode (a USB adapter or a pseudo-terminal?): such adapters switch by themselves, start without --rs485.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>RS485-Modus an %1 nicht eingeschaltet: %2</source>
        <translation>RS485 mode on %1 not switched on: %2</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>RS485-Modus an %1 gesetzt, aber nicht zurückzulesen: %2</source>
        <translation>RS485 mode on %1 set, but it cannot be read back: %2</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Der Treiber von %1 hat den RS485-Modus nicht eingeschaltet.</source>
        <translation>The driver of %1 did not switch the RS485 mode on.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>RS485-Modus an %1: RTS beim Senden %2, danach %3, Verzögerung vorher %4 ms, nachher %5 ms.</source>
        <translation>RS485 mode on %1: RTS while sending %2, after it %3, delay before %4 ms, after %5 ms.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Der Treiber hat die Verzögerungen geändert (verlangt: vorher %1 ms, nachher %2 ms).</source>
        <translation>The driver changed the delays (asked for: before %1 ms, after %2 ms).</translation>
    </message>
</context>
<context>
    <name>TScanWaitDialog</name>
    <message>
        <location filename="../src/window/ScanWaitDialog.cpp" line="+16"/>
        <source>Wartezeit beim Scan</source>
        <translation>Scan wait</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>So lange wartet der Scan über Modbus TCP auf jede Adresse. Hinter einem Gateway länger als dessen Versuche zusammen (Vorgabe 1000 ms).</source>
        <translation>How long the scan over Modbus TCP waits for each address. Behind a gateway, longer than all its tries together (default 1000 ms).</translation>
    </message>
</context>
<context>
    <name>TSerialListenPort</name>
    <message>
        <location filename="../src/platform/SerialListenPort.cpp" line="+43"/>
        <source>Schnittstelle %1 nicht gefunden.</source>
        <translation>Port %1 not found.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Keine Berechtigung für %1 oder von einem anderen Programm belegt.</source>
        <translation>No permission for %1, or in use by another program.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 lässt sich nicht öffnen: %2</source>
        <translation>%1 cannot be opened: %2</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>%1 nimmt Baudrate oder Format nicht an.</source>
        <translation>%1 does not accept the baud rate or format.</translation>
    </message>
</context>
<context>
    <name>TServeConfig</name>
    <message>
        <location filename="../src/gateway/ServeConfig.cpp" line="+47"/>
        <source>Ungültiger Wert &quot;%1&quot; für %2 (%3 bis %4).</source>
        <translation>Invalid value &quot;%1&quot; for %2 (%3 to %4).</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Ungültiger Wert &quot;%1&quot; für %2 (yes oder no).</source>
        <translation>Invalid value &quot;%1&quot; for %2 (yes or no).</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Ungültige Adresse &quot;%1&quot; für %2 (IP-ADRESSE:PORT, z. B. 127.0.0.1:502 oder [::1]:502).</source>
        <translation>Invalid address &quot;%1&quot; for %2 (IP-ADDRESS:PORT, e.g. 127.0.0.1:502 or [::1]:502).</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Ungültige Adresse &quot;%1&quot; für %2 (HOST:PORT, z. B. 192.168.1.30:4001).</source>
        <translation>Invalid address &quot;%1&quot; for %2 (HOST:PORT, e.g. 192.168.1.30:4001).</translation>
    </message>
    <message>
        <location line="+42"/>
        <source>Ungültige Angabe &quot;%1&quot; für %2 (ADRESSE[/PRÄFIX] ROLLE [PRIORITÄT]).</source>
        <translation>Invalid entry &quot;%1&quot; for %2 (ADDRESS[/PREFIX] ROLE [PRIORITY]).</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Ungültige Adresse &quot;%1&quot; für %2 (IPv4 oder IPv6, Präfix bis 32 bzw. 128, z. B. 192.168.1.0/24).</source>
        <translation>Invalid address &quot;%1&quot; for %2 (IPv4 or IPv6, prefix up to 32 or 128, e.g. 192.168.1.0/24).</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Unbekannte Rolle &quot;%1&quot; für %2 (read, operate oder service).</source>
        <translation>Unknown role &quot;%1&quot; for %2 (read, operate or service).</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Unbekannte Priorität &quot;%1&quot; für %2 (high, normal oder low).</source>
        <translation>Unknown priority &quot;%1&quot; for %2 (high, normal or low).</translation>
    </message>
    <message>
        <location line="+63"/>
        <source>Ungültige Baudrate &quot;%1&quot; für %2 (%3).</source>
        <translation>Invalid baud rate &quot;%1&quot; for %2 (%3).</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Ungültiges Format &quot;%1&quot; für %2 (%3).</source>
        <translation>Invalid format &quot;%1&quot; for %2 (%3).</translation>
    </message>
    <message>
        <location line="+241"/>
        <location line="+11"/>
        <source>Die Datei &quot;%1&quot; kann nicht gelesen werden: %2</source>
        <translation>The file &quot;%1&quot; cannot be read: %2</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Die Datei &quot;%1&quot; ist größer als 1 MiB; so groß ist keine Konfiguration.</source>
        <translation>The file &quot;%1&quot; is larger than 1 MiB; no configuration is that large.</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Die Zeile ist länger als %1 Bytes.</source>
        <translation>The line is longer than %1 bytes.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Die Zeile enthält ein Nullzeichen (keine Textdatei?).</source>
        <translation>The line holds a null character (not a text file?).</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Die Zeile ist kein gültiges UTF-8.</source>
        <translation>The line is not valid UTF-8.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Die Zeile hat nicht die Form NAME = WERT.</source>
        <translation>The line is not of the form NAME = VALUE.</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+22"/>
        <source>Unbekannte Einstellung &quot;%1&quot;.</source>
        <translation>Unknown setting &quot;%1&quot;.</translation>
    </message>
    <message>
        <location line="-14"/>
        <source>%1 steht schon in Zeile %2; die Einstellung darf nur einmal stehen.</source>
        <translation>%1 is already given in line %2; the setting may be given only once.</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Kein Wert für %1.</source>
        <translation>No value for %1.</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>port und rtu-tcp schließen einander aus: genau eine Busseite angeben.</source>
        <translation>port and rtu-tcp exclude each other: give exactly one bus side.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Keine Busseite angegeben: port = SCHNITTSTELLE oder rtu-tcp = HOST:PORT.</source>
        <translation>No bus side given: port = PORT or rtu-tcp = HOST:PORT.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>rs485 gilt nur für eine serielle Schnittstelle (port), nicht für rtu-tcp.</source>
        <translation>rs485 applies to a serial port (port) only, not to rtu-tcp.</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>%1 ist schon für %2 vergeben.</source>
        <translation>%1 is already taken by %2.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Für %1 gibt es schon eine client-Angabe (%2).</source>
        <translation>There is already a client entry for %1 (%2).</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>… und %1 weitere Fehler.</source>
        <translation>… and %1 more faults.</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>tls braucht %1 = DATEI.</source>
        <translation>tls needs %1 = FILE.</translation>
    </message>
    <message>
        <location line="+58"/>
        <source>Die Audit-Datei &quot;%1&quot; kann nicht geschrieben werden: %2</source>
        <translation>The audit file &quot;%1&quot; cannot be written: %2</translation>
    </message>
</context>
<context>
    <name>TSettingsBackup</name>
    <message>
        <location filename="../src/backup/SettingsBackup.cpp" line="+110"/>
        <source>Keine Einstellungsdatei (länger als %1 KiB).</source>
        <translation>Not a settings file (longer than %1 KiB).</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Keine gültige Einstellungsdatei (JSON fehlerhaft).</source>
        <translation>Not a valid settings file (faulty JSON).</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Keine Einstellungsdatei (Format ist nicht &quot;%1&quot;).</source>
        <translation>Not a settings file (format is not &quot;%1&quot;).</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Nicht unterstützte Version der Einstellungsdatei.</source>
        <translation>Unsupported version of the settings file.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Produkttyp oder Variante in der Einstellungsdatei fehlt oder ist unbekannt.</source>
        <translation>Product type or variant in the settings file is missing or unknown.</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Die Einstellungsdatei enthält keine Einstellungen.</source>
        <translation>The settings file holds no settings.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Unbekannte Einstellung &quot;%1&quot; in der Datei.</source>
        <translation>Unknown setting &quot;%1&quot; in the file.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Einstellung &quot;%1&quot; gibt es bei dieser Variante nicht.</source>
        <translation>Setting &quot;%1&quot; does not exist for this variant.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Ungültiger Wert für &quot;%1&quot; in der Datei.</source>
        <translation>Invalid value for &quot;%1&quot; in the file.</translation>
    </message>
</context>
<context>
    <name>TStartOptions</name>
    <message>
        <location filename="../src/window/StartOptions.cpp" line="+21"/>
        <source>Diese Hilfe.</source>
        <translation>This help.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Programmversion.</source>
        <translation>Program version.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Serielle Schnittstelle zusätzlich in der Adapterliste (wiederholbar).</source>
        <translation>Serial port to add to the adapter list (repeatable).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PFAD</source>
        <translation>PATH</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Host auf der Seite &quot;Modbus TCP&quot;.</source>
        <translation>Host on the &quot;Modbus TCP&quot; tab.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>TCP-Port auf der Seite &quot;Modbus TCP&quot;.</source>
        <translation>TCP port on the &quot;Modbus TCP&quot; tab.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Sprache des Fensters: de (Deutsch) oder en (English); sonst KMM_LANG, dann die zuletzt gewählte.</source>
        <translation>Language of the window: de (Deutsch) or en (English); otherwise KMM_LANG, then the last one chosen.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SPRACHE</source>
        <translation>LANGUAGE</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Aufruf fehlerhaft: %1</source>
        <translation>Bad command line: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unbekannte Option: %1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Unbekanntes Argument: %1</source>
        <translation>Unknown argument: %1</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>--port braucht einen Pfad.</source>
        <translation>--port needs a path.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>--host braucht einen Hostnamen oder eine IP-Adresse.</source>
        <translation>--host needs a host name or an IP address.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>--tcp-port muss eine Zahl von 1 bis 65535 sein, nicht &quot;%1&quot;.</source>
        <translation>--tcp-port must be a number from 1 to 65535, not &quot;%1&quot;.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>--lang muss de oder en sein, nicht &quot;%1&quot;.</source>
        <translation>--lang must be de or en, not &quot;%1&quot;.</translation>
    </message>
</context>
<context>
    <name>TTcpListenPort</name>
    <message>
        <location filename="../src/platform/TcpListenPort.cpp" line="+53"/>
        <source>&quot;%1&quot; ist keine Adresse eines Geräteservers (HOST:PORT).</source>
        <translation>&quot;%1&quot; is no device server address (HOST:PORT).</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Keine Verbindung zu %1: %2</source>
        <translation>No connection to %1: %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>nicht geöffnet</source>
        <translation>not open</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>der Geräteserver hat die Verbindung geschlossen</source>
        <translation>the device server closed the connection</translation>
    </message>
</context>
<context>
    <name>TTlsDialog</name>
    <message>
        <location filename="../src/window/TlsDialog.cpp" line="+22"/>
        <source>CA des Servers:</source>
        <translation>Server&apos;s CA:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Eigenes Zertifikat:</source>
        <translation>Own certificate:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Schlüssel:</source>
        <translation>Key:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Mit TLS verbindet &quot;3. Verbinden&quot; zu Host und Port des Reiters (Modbus/TCP Security, üblich Port 802). Die Rolle des Zertifikats bestimmt, was der Server erlaubt. Die Passphrase des Schlüssels wird beim Verbinden erfragt und nicht gespeichert.</source>
        <translation>With TLS, &quot;3. Connect&quot; connects to the tab&apos;s host and port (Modbus/TCP Security, usually port 802). The certificate&apos;s role decides what the server allows. The key&apos;s passphrase is asked for when connecting and never stored.</translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+102"/>
        <source>Modbus/TCP Security (TLS)</source>
        <translation>Modbus/TCP Security (TLS)</translation>
    </message>
    <message>
        <location line="-101"/>
        <source>Passphrase für %1:</source>
        <translation>Passphrase for %1:</translation>
    </message>
    <message>
        <location line="+102"/>
        <source>Über TLS verbinden (Modbus/TCP Security)</source>
        <translation>Connect over TLS (Modbus/TCP Security)</translation>
    </message>
</context>
<context>
    <name>TTlsGatewayFront</name>
    <message>
        <location filename="../src/serve/TlsGatewayFront.cpp" line="+47"/>
        <source>%1: keine Datei angegeben.</source>
        <translation>%1: no file given.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1: %2 lässt sich nicht lesen (%3).</source>
        <translation>%1: %2 cannot be read (%3).</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1: %2 ist größer als 1 MiB.</source>
        <translation>%1: %2 is larger than 1 MiB.</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>%1: %2 enthält kein Zertifikat (PEM).</source>
        <translation>%1: %2 holds no certificate (PEM).</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1: das Zertifikat in %2 ist seit %3 abgelaufen.</source>
        <translation>%1: the certificate in %2 has expired on %3.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1: das Zertifikat in %2 gilt erst ab %3.</source>
        <translation>%1: the certificate in %2 is valid only from %3.</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>tls-key: %1 ist kein privater Schlüssel (PEM), oder das Passwort aus tls-key-passphrase-file passt nicht.</source>
        <translation>tls-key: %1 is no private key (PEM), or the passphrase of tls-key-passphrase-file does not fit.</translation>
    </message>
    <message>
        <location line="+110"/>
        <source>tls: %1:%2 lässt sich nicht öffnen (%3).</source>
        <translation>tls: %1:%2 cannot be opened (%3).</translation>
    </message>
</context>
<context>
    <name>TTraffic</name>
    <message>
        <location filename="../src/control/Traffic.cpp" line="+21"/>
        <location line="+1"/>
        <location line="+1"/>
        <source>Identität lesen</source>
        <translation>Read identity</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <source>Statusblock lesen</source>
        <translation>Read status block</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Erweiterten Statusblock lesen</source>
        <translation>Read extended status block</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Einstellungen schreiben</source>
        <translation>Write settings</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Erweiterte Einstellungen schreiben</source>
        <translation>Write extended settings</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RS485-Einstellungen speichern</source>
        <translation>Save RS485 settings</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fehler zurücksetzen</source>
        <translation>Reset fault</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bootloader starten</source>
        <translation>Start bootloader</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Firmware-Update beginnen</source>
        <translation>Begin firmware update</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Firmware-Block</source>
        <translation>Firmware block</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Firmware starten</source>
        <translation>Start firmware</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Zeit [s]</source>
        <translation>Time [s]</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Uhrzeit</source>
        <translation>Time of day</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Richtung</source>
        <translation>Direction</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Slave</source>
        <translation>Slave</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Funktion</source>
        <translation>Function</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Anzahl</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bedeutung</source>
        <translation>Meaning</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ergebnis</source>
        <translation>Result</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Antwortzeit [ms]</source>
        <translation>Response time [ms]</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Verbindung</source>
        <translation>Link</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bytes (hex)</source>
        <translation>Bytes (hex)</translation>
    </message>
    <message>
        <location line="+157"/>
        <source>gesendet</source>
        <translation>sent</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>CRC-Fehler</source>
        <translation>CRC error</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Antwort von falschem Slave</source>
        <translation>Response from wrong slave</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Falscher Funktionscode</source>
        <translation>Wrong function code</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Falsche Länge</source>
        <translation>Wrong length</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Antwort unvollständig</source>
        <translation>Response incomplete</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Daten nicht übernommen</source>
        <translation>Data not taken</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Keine Antwort (Zeitüberschreitung)</source>
        <translation>No response (time-out)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Verworfen (verspätet oder fremd)</source>
        <translation>Dropped (late or foreign)</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>%1 %2 von %3</source>
        <translation>%1 %2 of %3</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Anfrage</source>
        <translation>Request</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Antwort</source>
        <translation>Response</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>3 (Lesen)</source>
        <translation>3 (Read)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>16 (Schreiben)</source>
        <translation>16 (Write)</translation>
    </message>
</context>
<context>
    <name>TTrafficWindow</name>
    <message>
        <location filename="../src/window/TrafficWindow.cpp" line="+177"/>
        <source>Datenverkehr</source>
        <translation>Traffic</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alle Frames</source>
        <translation>All frames</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Nur Fehler</source>
        <translation>Errors only</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Nur Slave:</source>
        <translation>Slave only:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Anhalten</source>
        <translation>Pause</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hält die Tabelle an; die Aufzeichnung läuft weiter.</source>
        <translation>Pauses the table; capturing goes on.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Leeren</source>
        <translation>Clear</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Automatisch mitlaufen</source>
        <translation>Follow automatically</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Als Text speichern...</source>
        <translation>Save as text...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Als CSV speichern...</source>
        <translation>Save as CSV...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Als pcap speichern...</source>
        <translation>Save as pcap...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mitschnitt der gezeigten Frames für Wireshark</source>
        <translation>Capture of the shown frames for Wireshark</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Anzeigen:</source>
        <translation>Show:</translation>
    </message>
    <message>
        <location line="+47"/>
        <source>Anfragen: %1   Antworten OK: %2   CRC-Fehler: %3   Exceptions: %4   Zeitüberschreitungen: %5   Andere Fehler: %6</source>
        <translation>Requests: %1   Responses OK: %2   CRC errors: %3   Exceptions: %4   Time-outs: %5   Other errors: %6</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>   Antwortzeit min / Mittel / max: %1 / %2 / %3 ms</source>
        <translation>   Response time min / mean / max: %1 / %2 / %3 ms</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>
Frames im Speicher: %1 von %2   Älteste verworfen: %3</source>
        <translation>
Frames in memory: %1 of %2   Oldest dropped: %3</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Textdateien (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>CSV-Dateien (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>pcap-Mitschnitte (*.pcap)</source>
        <translation>pcap captures (*.pcap)</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Keine Frames mit Bytes zum Speichern.</source>
        <translation>No frames with bytes to save.</translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+32"/>
        <location line="+27"/>
        <source>Die Datei &quot;%1&quot; kann nicht geschrieben werden: %2</source>
        <translation>Cannot write the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <location line="-23"/>
        <source>%1 Frames gespeichert; %2 Frames der anderen Verbindungsart (%3) sind nicht in der Datei, weil ein Mitschnitt nur eine Art enthält.</source>
        <translation>%1 frames saved; %2 frames of the other connection type (%3) are not in the file, because a capture holds only one type.</translation>
    </message>
</context>
<context>
    <name>TTrend</name>
    <message>
        <location filename="../src/control/Trend.cpp" line="+14"/>
        <source>unbekannt</source>
        <translation>unknown</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 (unbekannter Wert)</source>
        <translation>%1 (unknown value)</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>RS485-Parameter speichern</source>
        <translation>Save RS485 parameters</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fehler zurücksetzen</source>
        <translation>Reset fault</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bootloader starten</source>
        <translation>Start bootloader</translation>
    </message>
    <message>
        <location line="+480"/>
        <source>geschrieben von diesem Programm</source>
        <translation>written by this program</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>geschrieben von einem anderen Master</source>
        <translation>written by another master</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>%1 %2 → %3, %4</source>
        <translation>%1 %2 → %3, %4</translation>
    </message>
</context>
<context>
    <name>TTrendLanes</name>
    <message>
        <location filename="../src/window/TrendLanes.cpp" line="+145"/>
        <source>Geschrieben</source>
        <translation>Written</translation>
    </message>
</context>
<context>
    <name>TTrendRecorder</name>
    <message>
        <location filename="../src/control/TrendCsv.cpp" line="+184"/>
        <source>Keine Verlaufsaufzeichnung: die erste Zeile nennt nicht das Format &quot;kmm-verlauf-...&quot;.</source>
        <translation>Not a trend recording: the first line does not name the format &quot;kmm-verlauf-...&quot;.</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Die Aufzeichnung endet im Kopf und enthält keine Werte.</source>
        <translation>The recording ends in its header and holds no values.</translation>
    </message>
    <message>
        <location line="+87"/>
        <source>die letzte Zeile (%1) ist abgeschnitten</source>
        <translation>the last line (%1) is cut off</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 Zeile ganz oder teilweise unlesbar, zuerst Zeile %2</source>
        <translation>%1 line wholly or partly unreadable, first line %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 Zeilen ganz oder teilweise unlesbar, zuerst Zeile %2</source>
        <translation>%1 lines wholly or partly unreadable, first line %2</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>aus einer neueren Version; unbekannte Spalten übersprungen: %1</source>
        <translation>from a newer version; unknown columns skipped: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>unbekannte Spalten übersprungen: %1</source>
        <translation>unknown columns skipped: %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>aus einer neueren Version (%1)</source>
        <translation>from a newer version (%1)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Aufzeichnung gelesen bis auf: %1.</source>
        <translation>Recording read except: %1.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Die Aufzeichnung enthält keine lesbare Zeile.</source>
        <translation>The recording holds no readable line.</translation>
    </message>
</context>
<context>
    <name>TTrendWindow</name>
    <message>
        <location filename="../src/window/TrendWindow.cpp" line="+63"/>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>RS485-Parameter</source>
        <translation>RS485 parameters</translation>
    </message>
    <message>
        <location line="+120"/>
        <source>CSV-Dateien (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>PNG-Bilder (*.png)</source>
        <translation>PNG images (*.png)</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Verlauf</source>
        <translation>Trend</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Verlauf – %1</source>
        <translation>Trend – %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quelle:</source>
        <translation>Source:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Folgt dem neuesten Wert (Ende)</source>
        <translation>Follows the newest value (End)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alles zeigen</source>
        <translation>Show all</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CSV exportieren...</source>
        <translation>Export CSV...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PNG exportieren...</source>
        <translation>Export PNG...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mausrad oder +/−: zoomen · Ziehen oder ←/→: verschieben · Pos1: alles · Ende: live</source>
        <translation>Mouse wheel or +/−: zoom · Drag or ←/→: pan · Home: all · End: live</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Cursor: Maus über den Verlauf bewegen.</source>
        <translation>Cursor: move the mouse over the trend.</translation>
    </message>
    <message>
        <location line="+49"/>
        <location line="+7"/>
        <source>Eigene Verbindung</source>
        <translation>Own connection</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Slave %1 (mitgehört)</source>
        <translation>Slave %1 (heard)</translation>
    </message>
    <message>
        <location line="+304"/>
        <source>%1 (unbekannter Wert)</source>
        <translation>%1 (unknown value)</translation>
    </message>
    <message>
        <location line="+19"/>
        <location line="+15"/>
        <source>Die Datei &quot;%1&quot; kann nicht geschrieben werden: %2</source>
        <translation>Cannot write the file &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>TlsFiles</name>
    <message>
        <location filename="../src/gateway/TlsFiles.cpp" line="+27"/>
        <source>%1: keine Datei angegeben.</source>
        <translation>%1: no file given.</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+20"/>
        <source>%1: %2 lässt sich nicht lesen (%3).</source>
        <translation>%1: %2 cannot be read (%3).</translation>
    </message>
    <message>
        <location line="-16"/>
        <source>%1: %2 ist keine Datei.</source>
        <translation>%1: %2 is not a file.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>%1: %2 ist für Gruppe oder andere zugänglich (Rechte %3); der Gateway startet so nicht (chmod 600 %2).</source>
        <translation>%1: %2 is open to group or others (mode %3); the gateway does not start so (chmod 600 %2).</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>%1: %2 enthält in der ersten Zeile kein Passwort (1 bis 1024 Zeichen).</source>
        <translation>%1: %2 holds no passphrase on its first line (1 to 1024 characters).</translation>
    </message>
</context>
<context>
    <name>TlsHandshake</name>
    <message>
        <location filename="../src/platform/TlsHandshake.cpp" line="+25"/>
        <source>%1 %2 lässt sich nicht öffnen: %3</source>
        <translation>%1 %2 cannot be opened: %3</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 %2 enthält kein Zertifikat (PEM).</source>
        <translation>%1 %2 holds no certificate (PEM).</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Die Passphrase-Datei %1 lässt sich nicht öffnen: %2</source>
        <translation>The passphrase file %1 cannot be opened: %2</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Der Schlüssel %1 lässt sich nicht öffnen: %2</source>
        <translation>The key %1 cannot be opened: %2</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Ohne Passphrase lässt sich der Schlüssel %1 nicht verwenden.</source>
        <translation>The key %1 cannot be used without its passphrase.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Der Schlüssel %1 ist verschlüsselt: bitte die Passphrase-Datei angeben.</source>
        <translation>The key %1 is encrypted: please give the passphrase file.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Der Schlüssel %1 lässt sich mit dieser Passphrase nicht entschlüsseln.</source>
        <translation>The key %1 cannot be decrypted with this passphrase.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Der Schlüssel %1 ist kein privater Schlüssel (PEM).</source>
        <translation>The key %1 is not a private key (PEM).</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>TLS ist nicht verfügbar: kein TLS-Backend (OpenSSL) gefunden.</source>
        <translation>TLS is not available: no TLS backend (OpenSSL) found.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Für TLS fehlt die CA-Datei.</source>
        <translation>TLS needs the CA file.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Die CA-Datei</source>
        <translation>The CA file</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zertifikat und Schlüssel gehören zusammen: bitte beide angeben.</source>
        <translation>Certificate and key go together: please give both.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Die Zertifikatsdatei</source>
        <translation>The certificate file</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>TLS: Das Zertifikat des Servers ist abgelaufen.</source>
        <translation>TLS: The server&apos;s certificate has expired.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>TLS: Das Zertifikat des Servers ist noch nicht gültig.</source>
        <translation>TLS: The server&apos;s certificate is not valid yet.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>TLS: Das Zertifikat des Servers gilt nicht für den Namen %1.</source>
        <translation>TLS: The server&apos;s certificate is not valid for the name %1.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>TLS: Das Zertifikat des Servers stammt nicht von der angegebenen CA.</source>
        <translation>TLS: The server&apos;s certificate does not come from the given CA.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>TLS: Der Server lehnt das Zertifikat ab: abgelaufen.</source>
        <translation>TLS: The server refuses the certificate: expired.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>TLS: Der Server kennt die CA des Zertifikats nicht.</source>
        <translation>TLS: The server does not know the certificate&apos;s CA.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>TLS: Der Server bietet weder TLS 1.2 noch neuer an.</source>
        <translation>TLS: The server offers neither TLS 1.2 nor newer.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>TLS: Der Server hat kein Zertifikat angenommen (keines angegeben oder abgelehnt).</source>
        <translation>TLS: The server accepted no certificate (none given, or refused).</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>TLS: Zeitüberschreitung beim Handshake.</source>
        <translation>TLS: Time-out in the handshake.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>TLS-Handshake fehlgeschlagen: %1</source>
        <translation>TLS handshake failed: %1</translation>
    </message>
</context>
<context>
    <name>TlsRole</name>
    <message>
        <location filename="../src/platform/TlsRole.cpp" line="+43"/>
        <source>Das Zertifikat nennt mehr als eine Rolle.</source>
        <translation>The certificate names more than one role.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Die Rolle im Zertifikat ist kein UTF8String.</source>
        <translation>The role in the certificate is not a UTF8String.</translation>
    </message>
</context>
<context>
    <name>ValueTexts</name>
    <message>
        <location filename="../src/catalog/ValueTexts.cpp" line="+18"/>
        <source>Bootloader</source>
        <translation>Bootloader</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+26"/>
        <location line="+3"/>
        <location line="+27"/>
        <location line="+17"/>
        <location line="+6"/>
        <location line="+16"/>
        <location line="+5"/>
        <location line="+22"/>
        <location line="+5"/>
        <location line="+26"/>
        <source>Undefiniert</source>
        <translation>Undefined</translation>
    </message>
    <message>
        <location line="-152"/>
        <source>EV Ampliva Ladesteuerung</source>
        <translation>EV Ampliva controller</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>EV Ampliva BASIC Ladesteuerung</source>
        <translation>EV Ampliva BASIC controller</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+9"/>
        <source>Kein Fehler</source>
        <translation>No fault</translation>
    </message>
    <message>
        <location line="-8"/>
        <location line="+9"/>
        <source>Fehler CP-Guard</source>
        <translation>CP-Guard fault</translation>
    </message>
    <message>
        <location line="-8"/>
        <location line="+9"/>
        <source>Fehler CP-Control</source>
        <translation>CP-Control fault</translation>
    </message>
    <message>
        <location line="-8"/>
        <source>Schaltunit hat abgeworfen (z.b. Diffsensor ausgelöst)</source>
        <translation>Switch unit cut off (e.g. RCD sensor tripped)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Schaltunit Kontakt-Klebung</source>
        <translation>Switch unit contacts welded</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+10"/>
        <source>Flash-Speicher-Fehler (CRC32)</source>
        <translation>Flash memory fault (CRC32)</translation>
    </message>
    <message>
        <location line="-9"/>
        <location line="+10"/>
        <source>Übertemperatur trotz Stromreduzierung</source>
        <translation>Overtemp. despite current reduction</translation>
    </message>
    <message>
        <location line="-4"/>
        <source>Fehler PP-Widerstand nicht erkannt</source>
        <translation>Fault: PP resistor not detected</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sensor-Kalibrierung</source>
        <translation>Sensor calibration</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sensor hat mehrfach ausgelöst</source>
        <translation>Sensor tripped repeatedly</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Stecker vom Fahrzeug getrennt</source>
        <translation>Plug disconnected from vehicle</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stecker steckt am Fahrzeug</source>
        <translation>Plug connected to vehicle</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Erfolgreich beendet</source>
        <translation>Ended successfully</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fehlerhaft beendet</source>
        <translation>Ended with fault</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+12"/>
        <source>Ladevorgang ist möglich</source>
        <translation>Charging possible</translation>
    </message>
    <message>
        <location line="-11"/>
        <location line="+12"/>
        <source>Ladevorgang gesperrt</source>
        <translation>Charging blocked</translation>
    </message>
    <message>
        <location line="-11"/>
        <location line="+12"/>
        <source>Freigegeben, durch Fahrzeug unterbrochen</source>
        <translation>Enabled, paused by vehicle</translation>
    </message>
    <message>
        <location line="-11"/>
        <source>Schaltunit freigegeben</source>
        <translation>Switch unit enabled</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+12"/>
        <source>Ladevorgang wird beendet, warte auf Fahrzeug</source>
        <translation>Ending charge, waiting for vehicle</translation>
    </message>
    <message>
        <location line="-11"/>
        <location line="+12"/>
        <source>Fehler in CP-Control</source>
        <translation>Fault in CP-Control</translation>
    </message>
    <message>
        <location line="-11"/>
        <location line="+12"/>
        <source>Fehler wird zurückgesetzt</source>
        <translation>Resetting fault</translation>
    </message>
    <message>
        <location line="-11"/>
        <location line="+12"/>
        <source>WAKE-Sequenz ist aktiv</source>
        <translation>WAKE sequence active</translation>
    </message>
    <message>
        <location line="-11"/>
        <source>Warte auf Phasenumschaltung</source>
        <translation>Waiting for phase switching</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Warte auf Stecker-Reconnect (Safe-Modus)</source>
        <translation>Waiting for plug reconnect (safe mode)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Relais freigegeben</source>
        <translation>Relay enabled</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Normaler Ladevorgang (6A - 16A/32A pro Phase möglich)</source>
        <translation>Normal charging (6A - 16A/32A per phase)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vereinfachter-Pilot erkannt (min. 10A Phasenstrom)</source>
        <translation>Simplified pilot detected (min. 10A phase current)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Netzspannung getrennt</source>
        <translation>Mains disconnected</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Warte auf Netzspannungs-Schaltung</source>
        <translation>Waiting to switch mains</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Netzspannung geschaltet</source>
        <translation>Mains switched on</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Warte auf die Trennung</source>
        <translation>Waiting to disconnect</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Klebung der Kontakte</source>
        <translation>Contacts welded</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Lock-Eingabe aktiv</source>
        <translation>Lock input active</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ja</source>
        <translation>Yes</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nein</source>
        <translation>No</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Analog aktiv -&gt; Freigegeben / Gesperrt / Analog-Kennlinie</source>
        <translation>Analog active -&gt; enabled / blocked / analog curve</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PWM aktiv -&gt; PWM-Kennlinie</source>
        <translation>PWM active -&gt; PWM curve</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PWM unzulässiger Bereich -&gt; Ladevorgang gesperrt</source>
        <translation>PWM out of range -&gt; charging blocked</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Gesperrt</source>
        <translation>Locked</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Freigegeben</source>
        <translation>Unlocked</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Eingabe aktiv</source>
        <translation>Input active</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Safe-Mode</source>
        <translation>Safe mode</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>5s Wake-Sequenz vor jedem Phasenwechsel</source>
        <translation>5s wake sequence before each phase change</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>10s Wake-Sequenz vor jedem Phasenwechsel</source>
        <translation>10s wake sequence before each phase change</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>20s Wake-Sequenz vor jedem Phasenwechsel</source>
        <translation>20s wake sequence before each phase change</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>30s Wake-Sequenz vor jedem Phasenwechsel</source>
        <translation>30s wake sequence before each phase change</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>60s Wake-Sequenz vor jedem Phasenwechsel</source>
        <translation>60s wake sequence before each phase change</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>120s Wake-Sequenz vor jedem Phasenwechsel</source>
        <translation>120s wake sequence before each phase change</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>240s Wake-Sequenz vor jedem Phasenwechsel</source>
        <translation>240s wake sequence before each phase change</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Modul erkannt</source>
        <translation>Module found</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kein Modul erkannt</source>
        <translation>No module found</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Fehler</source>
        <translation>Fault</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Modul-Erkennung aktiv</source>
        <translation>Detecting module</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Relais sind geöffnet (1-Phasig aktiv)</source>
        <translation>Relays open (1-phase active)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Relais Schalt-Vorbereitung</source>
        <translation>Relays preparing to switch</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Relais ziehen an</source>
        <translation>Relays closing</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Relais sind geschlossen (3-Phasig aktiv)</source>
        <translation>Relays closed (3-phase active)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Warte auf Relais-Öffnung</source>
        <translation>Waiting to open relays</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+104"/>
        <source>16A begrenzt</source>
        <translation>16A limit</translation>
    </message>
    <message>
        <location line="-103"/>
        <location line="+104"/>
        <source>32A begrenzt</source>
        <translation>32A limit</translation>
    </message>
    <message>
        <location line="-101"/>
        <source>KORVANTE</source>
        <translation>KORVANTE</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vestrel</source>
        <translation>Vestrel</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nicht kalibriert</source>
        <translation>Not calibrated</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kalibriert</source>
        <translation>Calibrated</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Potentiometer erkannt</source>
        <translation>Potentiometer found</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kein Potentiometer</source>
        <translation>No potentiometer</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Unzulässiger Wert</source>
        <translation>Invalid value</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>GND</source>
        <translation>GND</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Offen</source>
        <translation>Open</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>32A (220 Ohm)</source>
        <translation>32A (220 ohm)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>20A (680 Ohm)</source>
        <translation>20A (680 ohm)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>13A (1500 Ohm)</source>
        <translation>13A (1500 ohm)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Kein PP-Widerstand benötigt</source>
        <translation>No PP resistor required</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PP-Widerstand benötigt</source>
        <translation>PP resistor required</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Kein Sensor benötigt</source>
        <translation>No sensor required</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sensor benötigt</source>
        <translation>Sensor required</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Relais offen</source>
        <translation>Relay open</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Warte auf Diffsensor</source>
        <translation>Awaiting RCD sensor</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Relais geschlossen</source>
        <translation>Relay closed</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Warte auf Update-Start</source>
        <translation>Awaiting update start</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Firmware-Update aktiv</source>
        <translation>Firmware update active</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Firmware valide</source>
        <translation>Firmware valid</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Keine oder fehlerhafte Firmware</source>
        <translation>No or faulty firmware</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Rücksetzung wenn Typ2-Stecker abgezogen wird oder Modbus</source>
        <translation>Reset when Type 2 plug is removed or by Modbus</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rücksetzung nur durch Modbus</source>
        <translation>Reset only by Modbus</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Beleuchtung aus (außer TintPad)</source>
        <translation>Lighting off (except TintPad)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Beleuchtung bunt nach Lade-Zustand</source>
        <translation>Lighting coloured by charge state</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Beleuchtung weiß, wenn lädt (wie externe LED)</source>
        <translation>White light while charging (like ext. LED)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Durch Anwender gesteuert (PWM-Werte)</source>
        <translation>User controlled (PWM values)</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+43"/>
        <source>Aus</source>
        <translation>Off</translation>
    </message>
    <message>
        <location line="-42"/>
        <source>20 %</source>
        <translation>20 %</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>30 %</source>
        <translation>30 %</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>40 %</source>
        <translation>40 %</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>50 %</source>
        <translation>50 %</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>60 %</source>
        <translation>60 %</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>70 %</source>
        <translation>70 %</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>80 %</source>
        <translation>80 %</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>90 %</source>
        <translation>90 %</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>100 %</source>
        <translation>100 %</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Deaktiviert (Externe Taste gedrückt (Modbus) weiterhin valide)</source>
        <translation>Disabled (external button pressed (Modbus) still valid)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Abwurf aktiviert</source>
        <translation>Cut-off enabled</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Profil-System aktiviert</source>
        <translation>Profile system enabled</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Abwurf und Profil-System aktiviert</source>
        <translation>Cut-off and profile system enabled</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+30"/>
        <location line="+4"/>
        <source>Deaktiviert</source>
        <translation>Disabled</translation>
    </message>
    <message>
        <location line="-33"/>
        <source>Aktiviert (10 A Mindestphasenstrom benötigt, sonst Sperre)</source>
        <translation>Enabled (10 A min. phase current required, else blocked)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Deaktiviert (Steuerung bleibt aktiv)</source>
        <translation>Disabled (controller stays active)</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+26"/>
        <source>Aktiviert</source>
        <translation>Enabled</translation>
    </message>
    <message>
        <location line="-23"/>
        <source>Wird ignoriert (Analog und PWM)</source>
        <translation>Ignored (analog and PWM)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>SMART-Eingangs-Ladestrom wird verwendet</source>
        <translation>SMART input charging current used</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Backup-Ladestrom wird nicht geladen</source>
        <translation>Backup charging current not loaded</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Backup-Ladestrom wird nach Neustart geladen</source>
        <translation>Backup charging current loaded after restart</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Neustart und Modbus-Watchdog (Timeout): 2s</source>
        <translation>Restart and Modbus watchdog (timeout): 2s</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Neustart und Modbus-Watchdog (Timeout): 5s</source>
        <translation>Restart and Modbus watchdog (timeout): 5s</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Neustart und Modbus-Watchdog (Timeout): 10s</source>
        <translation>Restart and Modbus watchdog (timeout): 10s</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Neustart und Modbus-Watchdog (Timeout): 30s</source>
        <translation>Restart and Modbus watchdog (timeout): 30s</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Neustart und Modbus-Watchdog (Timeout): 60s</source>
        <translation>Restart and Modbus watchdog (timeout): 60s</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>An</source>
        <translation>On</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Status Ausgabe</source>
        <translation>Status output</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Einmalig pro Anstecken nach 120s</source>
        <translation>Once per plug-in after 120s</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alle 30s</source>
        <translation>Every 30s</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alle 60s</source>
        <translation>Every 60s</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alle 120s</source>
        <translation>Every 120s</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alle 300s</source>
        <translation>Every 300s</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Alle 600s</source>
        <translation>Every 600s</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>5s</source>
        <translation>5s</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>10s</source>
        <translation>10s</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>20s</source>
        <translation>20s</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>30s</source>
        <translation>30s</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>60s</source>
        <translation>60s</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+4"/>
        <source>1-Phasig</source>
        <translation>1-phase</translation>
    </message>
    <message>
        <location line="-3"/>
        <location line="+4"/>
        <source>3-Phasig</source>
        <translation>3-phase</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3-Phasig (dominant)</source>
        <translation>3-phase (dominant)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>2400 Baud</source>
        <translation>2400 baud</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>4800 Baud</source>
        <translation>4800 baud</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>9600 Baud</source>
        <translation>9600 baud</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>19200 Baud</source>
        <translation>19200 baud</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>38400 Baud</source>
        <translation>38400 baud</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>57600 Baud</source>
        <translation>57600 baud</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>75000 Baud</source>
        <translation>75000 baud</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>115200 Baud</source>
        <translation>115200 baud</translation>
    </message>
    <message>
        <location line="+3"/>
        <location filename="../src/link/LineSettings.h" line="+33"/>
        <source>Keine Parität / 1 Stop-Bit</source>
        <translation>No parity / 1 stop bit</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/link/LineSettings.h" line="+1"/>
        <source>Keine Parität / 2 Stop-Bits</source>
        <translation>No parity / 2 stop bits</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/link/LineSettings.h" line="+1"/>
        <source>Grade Parität / 1 Stop-Bit</source>
        <translation>Even parity / 1 stop bit</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/link/LineSettings.h" line="+1"/>
        <source>Ungerade Parität / 1 Stop-Bit</source>
        <translation>Odd parity / 1 stop bit</translation>
    </message>
</context>
</TS>
