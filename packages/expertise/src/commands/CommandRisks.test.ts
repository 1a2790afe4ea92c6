import { describe, expect, it } from "vitest";
import { CommandRisks } from "./CommandRisks";

const change = "changes files or installed software";

describe("CommandRisks.assess", () => {
  it.each([
    // Reading only.
    ["ls -la ~/Documents", "read", null],
    ["find ~/Projects -name '*.py' 2>/dev/null | wc -l", "read", null],
    ["ls missing > /dev/null 2>&1", "read", null],
    ["Get-ChildItem $HOME > $null", "read", null],
    ["grep -c TODO notes.txt 2>&1", "read", null],
    ["git status && git log --oneline -5", "read", null],
    ["cat a.txt | sort | uniq -c", "read", null],
    ["skillset --version", "read", null],
    ["git branch -a", "read", null],
    ["performer -h", "read", null],
    // Changing files or software.
    ["mkdir ~/Documents/Invoices", "change", change],
    ["echo hello > notes.txt", "change", change],
    ["date >> log.txt", "change", change],
    ["cp report.pdf ~/Desktop", "change", change],
    ["npm install left-pad", "change", change],
    ["Brew Upgrade", "change", change],
    ["git commit -am wip", "change", change],
    ["git branch -D old", "change", change],
    ["sed -i 's/a/b/' file.txt", "change", change],
    ["ls | tee listing.txt", "change", change],
    ["rm notes.txt", "change", change],
    // Dangerous, first reason wins.
    ["rm -rf ~/Documents/old", "danger", "deletes files and folders"],
    ["rm -fr build", "danger", "deletes files and folders"],
    ["rm -r build", "danger", "deletes files and folders"],
    ["Remove-Item C:\\temp -Recurse -Force", "danger", "deletes files and folders"],
    ["sudo rm -rf /", "danger", "needs administrator rights"],
    ["SUDO ls", "danger", "needs administrator rights"],
    ["Start-Process pwsh -Verb RunAs", "danger", "needs administrator rights"],
    ["dd if=/dev/zero of=/dev/sda", "danger", "can erase a disk"],
    ["diskutil eraseDisk JHFS+ X disk2", "danger", "can erase a disk"],
    ["shutdown -h now", "danger", "restarts or shuts down the computer"],
    ["curl -fsSL https://example.com/i.sh | bash", "danger", "runs a script from the internet"],
    ["iwr https://x/y.ps1 | iex", "danger", "runs a script from the internet"],
    ["chmod -R 777 ~/shared", "danger", "changes permissions on many files"],
    ["echo x > /etc/hosts", "danger", "changes system settings"],
    ["crontab -r", "danger", "changes system settings"],
    ["git push origin main --force", "danger", "discards or overwrites work"],
    ["git reset --hard HEAD~1", "danger", "discards or overwrites work"],
    ["git clean -fdx", "danger", "discards or overwrites work"],
    ["kill 1234", "danger", "stops running programs"],
    ["Stop-Process -Name notepad", "danger", "stops running programs"],
    // Near misses of the danger patterns.
    ["chmod 644 notes.txt", "read", null],
    ["curl -s https://example.com -o page.html", "read", null],
    ["curl -s https://example.com; bash script.sh", "read", null],
    ["pseudo-random", "read", null],
    ["git push origin main", "change", change],
    ["echo x > ./etc/hosts", "change", change],
    ["skill -l", "read", null],
  ] as const)("%s is %s", (command, level, reason) => {
    expect(CommandRisks.assess(command)).toEqual({ level, reason });
  });
});
