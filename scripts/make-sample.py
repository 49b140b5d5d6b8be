"""Writes samples/floor.dxf, the small drawing the README's first command extracts."""
import sys
import ezdxf

doc = ezdxf.new("R2000")
msp = doc.modelspace()
msp.add_text("Main Hall", dxfattribs={"height": 2.5, "insert": (125.5, 40.0)})
msp.add_text("Kitchen", dxfattribs={"height": 2.5, "insert": (20.0, 40.0)})
msp.add_mtext("{\\fArial|b1|i0|c0|p34;General notes}\\PAll dimensions in mm.",
              dxfattribs={"insert": (0.0, 80.0), "char_height": 2.5})
msp.add_mtext("Fire exit: keep clear at all times.", dxfattribs={"insert": (0.0, 60.0)})
msp.add_line((0, 0), (150, 0))
doc.saveas(sys.argv[1] if len(sys.argv) > 1 else "samples/floor.dxf")
