<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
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
        <location filename="../src/control/Update.cpp" line="+20"/>
        <source>Datei &quot;%1&quot; kann nicht geöffnet werden.</source>
        <translation>File &quot;%1&quot; cannot be opened.</translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <location filename="../src/platform/Language.cpp" line="+47"/>
        <source>Unbekannte Sprache &quot;%1&quot; (de oder en)</source>
        <translation>Unknown language &quot;%1&quot; (de or en)</translation>
    </message>
</context>
<context>
    <name>PortHints</name>
    <message>
        <location filename="../src/platform/PortHints.cpp" line="+9"/>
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
    <name>TForeignMasterWatch</name>
    <message>
        <location filename="../src/link/ForeignMasterWatch.cpp" line="+53"/>
        <source>Ein zweiter Master sendet auf dem Bus (Anfrage an Slave %1, Funktion %2); Antworten können gestört sein. &quot;Mithören&quot; im Datenverkehr zeigt, was auf dem Bus geschieht.</source>
        <translation>A second master is sending on the bus (request to slave %1, function %2); responses may be disturbed. &quot;Listen&quot; in Traffic shows what happens on the bus.</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <location filename="../src/window/Unit1.ui" line="+26"/>
        <source>KORVANTE Modbus-Master - EV Ampliva Ladesteuerung v1.01</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Aktive Software:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>KORVANTE Identifikation:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Produkttyp:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Software-Version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Seriennummer:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Bootloader Status:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Bootloader-Block:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Firmware Status:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Fehlerzustand:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Status Ladestecker:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Status letzter Ladevorgang:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Status Ladevorgang:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Ladetyp:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Gültiger Ladestrom [mA]:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <location line="+69"/>
        <source>Ladestrom in mA</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-49"/>
        <source>TintPad-Lock Status:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>SMART-Eingang Strom [mA]:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+36"/>
        <source>SMART-Eingang Status:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Temperatur-Strom-Limit [A]:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Schaltunit Temperatur [°C]:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Schaltunit Status:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Externer Taster gedrückt:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Phasenwechsel Wake-Sequenz:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Status Phasenumschaltung:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Phasenumschaltung Modul:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Hardware-Revision:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>255 = undefiniert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+119"/>
        <source>Brand Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Brand Ladestrom:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Einstellungen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Wake-Sequenz Trigger:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Wake-Sequenz Dauer:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Fehler-Einstellung:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Vereinfachter Pilot:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Low Power Standby:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Hardware-Strombegrenzung:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Externer Taster:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>SMART-Eingang:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>RGBW-Beleuchtung:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>RGBW-Helligkeit:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Backup Ladestrom Einstellung:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Externe LED:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>TintLock Auto-Unlock:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Modbus Ladestrom [mA]:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+50"/>
        <source>Backup Ladestrom [mA]:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+50"/>
        <source>Strom Profil 1 (Standard) [A]:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+50"/>
        <source>Strom Profil 2 [A]:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <location line="+70"/>
        <location line="+70"/>
        <location line="+70"/>
        <source>255 = deaktiviert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-160"/>
        <source>Strom Profil 3 [A]:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+70"/>
        <source>Strom Profil 4 [A]:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+70"/>
        <source>Strom Profil 5 [A]:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+70"/>
        <source>Aktives Ladeprofil:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>RGBW-Beleuchtungs Farben:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Echt Weiß</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>RGBW-LED 1:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+75"/>
        <source>RGBW-LED 2:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+75"/>
        <source>RGBW-LED 3:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+75"/>
        <source>RGBW-LED 4:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+71"/>
        <source>&quot;RGBW-Beleuchtung&quot; auf 
&quot;Durch Anwender gesteuert&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>RS485-Parameter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>RS485 Baud:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>RS485 Parität / Stop:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Modbus Adresse:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Übernehmen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Modbus RTU</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>1. Aktualisieren</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>2. Adapter wählen:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+37"/>
        <source>3. Baud und Parameter wählen:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>0: 2400 Baud</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>1: 4800 Baud</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>2: 9600 Baud</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>3: 19200 Baud</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>4: 38400 Baud</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>5: 57600 Baud</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>6: 75000 Baud</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>7: 115200 Baud</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>0: Keine Parität / 1 Stop-Bit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>1: Keine Parität / 2 Stop-Bits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>2: Grade Parität / 1 Stop-Bit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>3: Ungerade Parität / 1 Stop-Bit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <location line="+159"/>
        <source>4. Scan starten</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-150"/>
        <source>Modbus TCP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>1. Host / IP-Adresse:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>192.168.1.100</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>2. Port:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>8899</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>3. Verbinden</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Trennen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Status:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Nicht verbunden</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+38"/>
        <source>5. Gerät (Ladesteuerung) wählen:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>6. Gerät verbinden</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Log löschen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Log:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+36"/>
        <source>Änderungen übernehmen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Bootloader starten</source>
        <translation type="unfinished">Start bootloader</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Firmware starten</source>
        <translation type="unfinished">Start firmware</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Auslesen</source>
        <translation>Read</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Fehler zurücksetzen</source>
        <translation type="unfinished">Reset fault</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Firmware-Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Automatisch aktualisieren</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+40"/>
        <source>...</source>
        <translation type="unfinished"></translation>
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
    <name>TListener</name>
    <message>
        <location filename="../src/control/Listener.cpp" line="+25"/>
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
    <name>TManager</name>
    <message>
        <location filename="../src/control/Manager.cpp" line="+19"/>
        <source>Keine oder fehlerhafte Antwort vom Gerät.</source>
        <translation>No or faulty response from the device.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Firmware-Update nicht beendet: Die Ladesteuerung wartet im Bootloader. &quot;Auslesen&quot; und danach erneut &quot;Firmware-Update&quot; beendet das Update.</source>
        <translation>Firmware update not finished: the charging controller waits in its bootloader. &quot;Read&quot; and then &quot;Firmware update&quot; again finish the update.</translation>
    </message>
    <message>
        <location line="+37"/>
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
        <location line="+292"/>
        <source>Starte Firmware...</source>
        <translation>Starting firmware...</translation>
    </message>
    <message>
        <location line="-291"/>
        <source>Fehler erfolgreich zurückgesetzt.</source>
        <translation>Fault reset successfully.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RS485-Einstellungen gespeichert.</source>
        <translation>RS485 settings saved.</translation>
    </message>
    <message>
        <location line="+71"/>
        <source>Scanne...</source>
        <translation>Scanning...</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Scan beendet.</source>
        <translation>Scan finished.</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Getrennt.</source>
        <translation>Disconnected.</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Ungültiger Wert: %1</source>
        <translation>Invalid value: %1</translation>
    </message>
    <message>
        <location line="+106"/>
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
        <location line="+109"/>
        <source>Blockzähler des Bootloaders nicht bestätigt, Update beginnt neu mit Block 1</source>
        <translation>bootloader&apos;s block counter not confirmed, update starts again with block 1</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Bootloader-Block erneut gelesen</source>
        <translation>bootloader block read again</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Update-Beginn erneut gesendet</source>
        <translation>update begin sent again</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Betriebsart wird gelesen, dann der Befehl erneut gesendet, falls nötig</source>
        <translation>reading the operating mode, then sending the command again if needed</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Betriebsart erneut gelesen</source>
        <translation>operating mode read again</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Lesen nach dem Firmware-Start wiederholt</source>
        <translation>read after the firmware start repeated</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Bootloader-Block erst im %1. Versuch gelesen</source>
        <translation>bootloader block read only at attempt %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Block nicht übernommen, erneut gesendet</source>
        <translation>block not taken, sent again</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Block übernommen, weiter mit Block %1</source>
        <translation>block taken, going on with block %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Block übernommen, weiter mit dem Firmware-Start</source>
        <translation>block taken, going on with the firmware start</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Bootloader-Block zeigt %1, Update beginnt neu mit Block 1</source>
        <translation>bootloader block shows %1, update starts again with block 1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Bootloader-Block zeigt nichts, Update beginnt neu mit Block 1</source>
        <translation>bootloader block shows nothing, update starts again with block 1</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>nicht gesendet, Verbindung unterbrochen</source>
        <translation>not sent, connection lost</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>keine Antwort</source>
        <translation>no response</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>fehlerhafte Antwort</source>
        <translation>faulty response</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>keine oder fehlerhafte Antwort</source>
        <translation>no or faulty response</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Wiederholung %1 von %2: Block %3 von %4, %5; %6.</source>
        <translation>Retry %1 of %2: block %3 of %4, %5; %6.</translation>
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
        <location filename="../src/platform/QtTcpClient.cpp" line="+79"/>
        <source>Bereits verbunden.</source>
        <translation>Already connected.</translation>
    </message>
    <message>
        <location line="+9"/>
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
        <location line="+69"/>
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
    <name>TTraffic</name>
    <message>
        <location filename="../src/control/Traffic.cpp" line="+25"/>
        <source>Identität lesen</source>
        <translation>Read identity</translation>
    </message>
    <message>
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
        <location line="+217"/>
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
        <location line="+41"/>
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
    <name>TTrend</name>
    <message>
        <location filename="../src/control/Trend.cpp" line="+15"/>
        <source>unbekannt</source>
        <translation>unknown</translation>
    </message>
</context>
<context>
    <name>TTrendRecorder</name>
    <message>
        <location filename="../src/control/TrendCsv.cpp" line="+219"/>
        <source>Keine Verlaufsaufzeichnung: die erste Zeile nennt nicht das Format &quot;kmm-verlauf-...&quot;.</source>
        <translation>Not a trend recording: the first line does not name the format &quot;kmm-verlauf-...&quot;.</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Die Aufzeichnung endet im Kopf und enthält keine Werte.</source>
        <translation>The recording ends in its header and holds no values.</translation>
    </message>
    <message>
        <location line="+66"/>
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
    <name>ValueTexts</name>
    <message>
        <location filename="../src/link/LineSettings.h" line="+33"/>
        <source>Keine Parität / 1 Stop-Bit</source>
        <translation>No parity / 1 stop bit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Keine Parität / 2 Stop-Bits</source>
        <translation>No parity / 2 stop bits</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Grade Parität / 1 Stop-Bit</source>
        <translation>Even parity / 1 stop bit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ungerade Parität / 1 Stop-Bit</source>
        <translation>Odd parity / 1 stop bit</translation>
    </message>
</context>
</TS>
