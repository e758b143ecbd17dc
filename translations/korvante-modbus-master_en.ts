<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>Language</name>
    <message>
        <location filename="../src/platform/Language.cpp" line="+47"/>
        <source>Unbekannte Sprache &quot;%1&quot; (de oder en)</source>
        <translation>Unknown language &quot;%1&quot; (de or en)</translation>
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
&quot;Controlled by user&quot;.</translation>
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
        <location filename="../src/window/Unit1.cpp" line="+71"/>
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
        <location line="+173"/>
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
        <location line="+23"/>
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
        <location line="+7"/>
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
        <location line="+24"/>
        <source>Vebunden!</source>
        <translation>Connected!</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Verbindung getrennt.</source>
        <translation>Disconnected.</translation>
    </message>
    <message>
        <location filename="../src/window/Unit1Files.cpp" line="+26"/>
        <source>Textdateien (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+19"/>
        <location line="+84"/>
        <source>Die Datei &quot;%1&quot; kann nicht geschrieben werden: %2</source>
        <translation>Cannot write the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <location line="-94"/>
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
        <location line="+97"/>
        <source>Die Datei &quot;%1&quot; kann nicht gelesen werden: %2</source>
        <translation>Cannot read the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <location line="-83"/>
        <source>Ungültiger Wert für &quot;%1&quot; bei dieser Ladesteuerung.</source>
        <translation>Invalid value for &quot;%1&quot; on this charging controller.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Die Datei gehört zu einer anderen Ladesteuerung (Variante &quot;%1&quot;) oder es ist noch keine Ladesteuerung gelesen.</source>
        <translation>The file belongs to another charging controller (variant &quot;%1&quot;) or no charging controller has been read yet.</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Aufzeichnung beendet: &quot;%1&quot; kann nicht weiter geschrieben werden: %2</source>
        <translation>Recording stopped: cannot write &quot;%1&quot; any further: %2</translation>
    </message>
    <message>
        <location line="+42"/>
        <source>Aufzeichnungen (*.csv)</source>
        <translation>Recordings (*.csv)</translation>
    </message>
    <message>
        <location filename="../src/window/Unit1Menu.cpp" line="+82"/>
        <source>Die englischen Texte lassen sich nicht laden.</source>
        <translation>Cannot load the English texts.</translation>
    </message>
</context>
<context>
    <name>TListenBar</name>
    <message>
        <location filename="../src/window/ListenBar.cpp" line="+116"/>
        <source>Bitte eine Schnittstelle zum Mithören wählen.</source>
        <translation>Please choose a port to listen on.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Die Schnittstelle %1 gehört der eigenen RTU-Verbindung. Zum Mithören eine zweite Schnittstelle am selben Bus wählen.</source>
        <translation>The port %1 belongs to the own RTU connection. To listen, choose a second port on the same bus.</translation>
    </message>
    <message>
        <location line="+51"/>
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
        <location filename="../src/window/Unit1Menu.cpp" line="-60"/>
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
</context>
<context>
    <name>TTrafficWindow</name>
    <message>
        <location filename="../src/window/TrafficWindow.cpp" line="+174"/>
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
        <location line="+8"/>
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
    <name>TTrendWindow</name>
    <message>
        <location filename="../src/window/TrendWindow.cpp" line="+161"/>
        <source>CSV-Dateien (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>PNG-Bilder (*.png)</source>
        <translation>PNG images (*.png)</translation>
    </message>
    <message>
        <location line="+29"/>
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
        <location line="+313"/>
        <location line="+15"/>
        <source>Die Datei &quot;%1&quot; kann nicht geschrieben werden: %2</source>
        <translation>Cannot write the file &quot;%1&quot;: %2</translation>
    </message>
</context>
</TS>
