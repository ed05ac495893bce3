"""Python's poplib on the benchmark's job; prints the same RESULT line as the Windows programs
(seconds, peak MB left to /usr/bin/time as 0, data lines, their bytes)."""
import poplib
import sys
import time

host, port, user, password, job, all_lines = sys.argv[1:7]
start = time.perf_counter()
pop = poplib.POP3(host, int(port))
pop.user(user)
pop.pass_(password)
if job == "list":
    _, lines, _ = pop.list()
elif job == "retr":
    _, lines, _ = pop.retr(1)
else:
    _, lines, _ = pop.top(1, int(all_lines))
pop.quit()
seconds = time.perf_counter() - start
print(f"RESULT {seconds:.3f} 0 {len(lines)} {sum(len(line) for line in lines)}")
