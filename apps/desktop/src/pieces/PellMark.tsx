import markUrl from "../assets/pell-mark.svg";

/** The product's mark: black line art on transparency, as a square image. Decorative, so alt is empty. */
export function PellMark({ size = 24 }: { size?: number }) {
  return <img src={markUrl} width={size} height={size} alt="" draggable={false} />;
}

/** The mark on its tile beside the product's name, as the sidebar and the start screens show it. */
export function WordMark({ size = 22 }: { size?: number }) {
  return (
    <span className="wordmark">
      <span className="wordmark-tile">
        <PellMark size={size} />
      </span>
      Tessaline
    </span>
  );
}
