# The writes in a controller simulator's --log file of a Modbus TCP link, as WriteRequests.h
# counts them: every request whose function is not one of Modbus's reads. With -v start=HHHH
# only those to that start address.
#   awk -f tests/support/sim-writes.awk [-v start=0071] LOG
BEGIN { split("01 02 03 04 07 0B 0C 11 14 18 2B", r, " "); for (k in r) read[r[k]] = 1 }
$2 == "RX" && NF >= 10 && !($10 in read) && (start == "" || $11 $12 == start) { n++ }
END { print n + 0 }
