# The writes in a controller simulator's --log file of a Modbus TCP link (with -v rtu=1 of an RTU
# line), as WriteRequests.h counts them: every request whose function is not one of Modbus's reads.
# With -v start=HHHH only those to that start address.
#   awk -f tests/support/sim-writes.awk [-v rtu=1] [-v start=0071] LOG
BEGIN { split("01 02 03 04 07 0B 0C 11 14 18 2B", r, " "); for (k in r) read[r[k]] = 1; f = rtu ? 4 : 10 }
$2 == "RX" && NF >= f && !($f in read) && (start == "" || $(f + 1) $(f + 2) == start) { n++ }
END { print n + 0 }
